#pragma once
// The client's common library as the start-up shell calls it: ending older
// client processes, the version texts and the browser-mode switch. A small
// stand-in for the client's own library (Common.so).

#include <string>

namespace kestrin::util::base {
// Ends every process of this user with that image name ("Gantrix").
bool KillProcessByCmd(const std::wstring& image_name);
}  // namespace kestrin::util::base

namespace kestrin::util::version {
std::wstring FullVersionW();  // "5.0.3.1024"
std::string VersionA();       // "5.0.3"
}  // namespace kestrin::util::version

namespace kestrin::util::ie_util {
// Chooses the browser mode of the client's pages; there is no such mode to
// choose on Linux, so it only answers true.
bool ModifyIEMode(int mode);
}  // namespace kestrin::util::ie_util
