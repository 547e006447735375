/*
 * Holds Sumvane's bilingual texts and the identity handed to the tools' frame; lookups go by
 * number through tools::LoadToolString.
 */
#include "tools/sumvane/sumvane_strings.h"

namespace sumvane {
namespace {

// Each row is number, English, Chinese. The numbers must match the SumvaneString enumerators; 101
// has no enumerator and 112 is not used.
constexpr tools::ToolString kStrings[] = {
    {101, "About Sumvane 2.0(&A)...", "关于衡岚Md5计算工具2.0(&A)..."},
    {102, "Drag the file or folder for md5 calculation ,we will traverse a folder recursively",
     "拖拽文件或者文件夹计算md5码,文件夹以递归遍历方式访问"},
    {103, "Calculating MD5", "正在计算MD5码..."},
    {104, "Calculate md5 code fails", "计算md5码失败"},
    {105, "Stop calculation of MD5 code", "停止计算MD5码"},
    {106, "Clear the current line", "清除当前行"},
    {107, "Clear all data", "清除所有数据"},
    {108, "File Name", "文件名"},
    {109, "MD5 calculation time", "MD5计算时间"},
    {110, "File Path", "文件路径"},
    {111, "Please enter the text!", "请输入文本!"},
    {113, "Calculate File md5", "计算文件MD5"},
    {114, "Calculate Text md5", "计算文本MD5"},
};

}  // namespace

// The two About texts repeat row 101, so a change has to be made in both places.
const tools::ToolIdentity kSumvaneIdentity = {
    "Sumvane",
    "Sumvane Tool",
    "衡岚 Md5工具",
    "About Sumvane 2.0(&A)...",
    "关于衡岚Md5计算工具2.0(&A)...",
    "MD5",
    0x2E6DB4,
};

// The span views a static array and stays valid throughout.
std::span<const tools::ToolString> SumvaneStrings() { return kStrings; }

std::string LoadSumvaneString(int id) { return tools::LoadToolString(kStrings, id); }

}  // namespace sumvane
