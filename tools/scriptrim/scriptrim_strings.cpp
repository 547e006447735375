/*
 * Holds the program's fixed texts in English and Chinese and picks between them by the calling
 * thread's language.
 */
#include "tools/scriptrim/scriptrim_strings.h"

#include "tools/common/tool_language.h"

namespace scriptrim {
namespace {

// Both texts of an entry carry the same placeholders in the same order, so one set of arguments
// fits either language.
constexpr tools::ToolString kStrings[] = {
    {101, "About Scriptrim 2.0(&A)...", "关于衡岚Scriptrim2.0(&A)..."},
    {102, "Start Conversion:%s", "开始转换:%s"},
    {103, "Conversion Success!source size:%d bytes, the converted size:%d bytes, save:%d bytes",
     "转换成功:源大小：%d bytes,转换后大小：%d bytes,节省：%d bytes"},
    {104, "Conversion is complete:%s", "转换完毕:%s"},
    {105, "Conversion failed, error code:%d", "转换失败，错误码：%d"},
};

constexpr ScriptrimLabels kEnglish = {"Start", "Close", "Js File Path:"};
constexpr ScriptrimLabels kChinese = {"开始转换", "关闭", "js文件路径："};

}  // namespace

const tools::ToolIdentity kScriptrimIdentity = {
    "Scriptrim", "Scriptrim", "衡岚 Js压缩", "About Scriptrim 2.0(&A)...", "关于衡岚Scriptrim2.0(&A)...", "JS",
    0xB08A1E,
};

std::string LoadScriptrimString(int id) { return tools::LoadToolString(kStrings, id); }

const ScriptrimLabels& ScriptrimDialogLabels() {
  // Any language other than English gets the Chinese labels.
  return tools::ThreadToolLanguage() == tools::ToolLanguage::kEnglish ? kEnglish : kChinese;
}

}  // namespace scriptrim
