/*
 * Holds Pictrim's texts in English and Chinese and picks between them by the calling thread's
 * language at each call. Numbered messages go through the tools' shared lookup, while the dialog's
 * labels are two constant sets returned by reference.
 */
#include "tools/pictrim/pictrim_strings.h"

#include "tools/common/tool_language.h"

namespace pictrim {
namespace {

// Each row is an id, the English and the Chinese text. Callers format either one with the same
// arguments, so both need the same placeholders in the same order; "%d%%" prints 50 as "50%".
constexpr tools::ToolString kStrings[] = {
    {101, "About Pictrim 2.0(&A)...", "关于衡岚图片压缩工具 2.0(&A)..."},
    {102, "Start conversion --- %s", "开始转换 --- %s"},
    {103,
     "Successful conversion --- compression quality:%d%%, uncompressed size:%d.%d KB, compressed size:%d.%d KB, "
     "saving:%d.%d KB",
     "转换成功 --- 压缩质量：%d%%,压缩前大小：%d.%d KB ,压缩后大小：%d.%d KB,节省了：%d.%d KB"},
    {104, "Conversion path --- %s", "转换路径 --- %s"},
    {105, "Conversion failed --- err code:%d", "转换失败 --- 错误码：%d"},
    {106, "the Type:%s is not supported", "暂时不支持%s类型图片压缩"},
    {107, "Please select the file!", "请选择文件！"},
};

// Filled by position, so the order must follow the fields of PictrimLabels.
constexpr PictrimLabels kEnglish = {"Start",           "Close",    "Image Path:", "Iamge Quality:",
                                    "Open...",         "Conversion for signal Image",
                                    "Conversion for many Images"};
constexpr PictrimLabels kChinese = {"开始转换",     "关闭",        "图片路径：", "图片质量：",
                                    "打开图片目录", "单个图片转换", "批量图片转换"};

}  // namespace

const tools::ToolIdentity kPictrimIdentity = {
    "Pictrim", "Pictrim", "衡岚 图片压缩", "About Pictrim 2.0(&A)...", "关于衡岚图片压缩工具 2.0(&A)...", "JPG",
    0xC0562E,
};

std::string LoadPictrimString(int id) { return tools::LoadToolString(kStrings, id); }

const PictrimLabels& PictrimDialogLabels() {
  // Every language other than English gets the Chinese labels.
  return tools::ThreadToolLanguage() == tools::ToolLanguage::kEnglish ? kEnglish : kChinese;
}

}  // namespace pictrim
