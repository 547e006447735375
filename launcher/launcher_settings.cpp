/*
 * Reads cfg.ini into a LauncherSettings record. LoadLauncherSettings first resets the record, then
 * reads the two integers, walks the kHeldKeys table to fill held_values, and last reads the two
 * [upd] values. Each read names its own fallback, so a value missing from the file still gets a
 * usable text. The table drives the loop: a new row is read and held without further code, while a
 * value needed as a field of its own must also be picked out, as home_page is.
 */
#include "launcher/launcher_settings.h"

#include "platform/ini_file.h"

namespace launcher {

namespace {

// The capacity passed with each string read unless a table row names another.
constexpr size_t kValueSize = 260;
constexpr size_t kLongValueSize = 1040;

// Section and key are looked up as spelled here, so altering a spelling makes the lookup miss an
// entry in existing files and give the fallback. Rows that leave out the fourth member get
// kValueSize: the "Member" row reads with 260, the "Login" row with 1040.
struct KeyDefault {
  const char* section;
  const char* key;
  const char* fallback;
  size_t capacity = kValueSize;
};

// Nothing shows these texts; the defaults only keep the record complete.
const KeyDefault kHeldKeys[] = {
    {"srv", "GetKey", "http://member.kestrin.example/getkey?user=%s", kLongValueSize},
    {"srv", "Login", "http://member.kestrin.example/login?user=%s&key=%s", kLongValueSize},
    {"srv", "Member", "http://member.kestrin.example/member?user=%s"},
    {"srv", "Modify", "http://member.kestrin.example/modify?user=%s"},
    {"page", "FindPwd", "http://member.kestrin.example/findpwd"},
    {"page", "Register", "http://member.kestrin.example/register"},
    {"page", "Kestrin", "http://www.kestrin.example/"},
    {"page", "Tavimo", "http://www.kestrin.example/tavimo"},
    {"page", "KsMember", "http://member.kestrin.example/"},
    {"page", "KsTaskCheck", "http://www.kestrin.example/taskcheck"},
    {"page", "KsSolution", "http://www.kestrin.example/solution"},
    {"login-ui", "FindPwd", "Forgot password"},
    {"login-ui", "Register", "Register"},
    {"login-ui", "Solution", "Solutions"},
    {"main-ui", "ShowNotifyIcon", "1"},
    {"information", "InfoTitle", "Information"},
    {"information", "InfoMsgCancleAutoRun", "Start at log-on is turned off."},
    {"information", "InfoMsgQuit", "Quit the monitoring client?"},
    {"information", "InfoMsgUpdata", "An update is available."},
    {"information", "InfoMsgNotUpdata", "The client is up to date."},
    {"information", "InfoCancelUpdata", "The update was cancelled."},
    {"information", "InfoCheckUpdateFailed", "The update check failed."},
    {"alter", "AlterTitle", "Information"},
    {"alter", "AlterMsgEmptyUser", "Enter a user name."},
    {"alter", "AlterMsgEmptyPwd", "Enter a password."},
    {"error", "ErrorTitle", "Error"},
    {"error", "ERR_LOGIN_SUCCESS", "Logged in."},
    {"error", "ERR_LOGIN_GETKEY", "The login key could not be had."},
    {"error", "ERR_LOGIN_GETINFO", "The member information could not be had."},
    {"error", "ERR_LOGIN_DISCONNECT", "The connection was lost."},
    {"error", "ERR_LOGIN_PACKET", "The answer was not understood."},
    {"error", "ERR_LOGIN_BINDED", "The account is bound to another machine."},
    {"error", "ERR_LOGIN_PARAMETER", "Wrong parameters."},
    {"error", "ERR_LOGIN_DONTEXIST", "The account does not exist."},
    {"error", "ERR_LOGIN_PWDORUSER", "Wrong user name or password."},
    {"error", "ERR_LOGIN_UNKNOWN", "Unknown error."},
    {"error", "ERR_LOGIN_IE_VERSIONS", "The browser version is not supported."},
    {"error", "ERR_LOGIN_GET_IE", "The browser version could not be read."},
    {"error", "ERR_LOGIN_FLASH_VERSIONS", "The plug-in version is not supported."},
    {"error", "ERR_LOGIN_GET_FLASH", "The plug-in version could not be read."},
    {"error", "ERR_LOGIN_MEDIA_VERSIONS", "The media player version is not supported."},
    {"error", "ERR_LOGIN_GET_MEDIA", "The media player version could not be read."},
    {"error", "ERR_LOGIN_INVALID_OS", "The operating system is not supported."},
    {"error", "ERR_LIGIN_IPORDNSLISH_VERSIONS", "The address list is out of date."},
    {"error", "ERR_LOGIN_GET_IPORDNSLIST", "The address list could not be had."},
    {"menu", "MENU_QUIT", "Quit"},
    {"menu", "MENU_KSPAGE", "Home page"},
    {"menu", "MENU_MBPAGE", "Member page"},
    {"menu", "MENU_TVMPAGE", "Client page"},
    {"menu", "MENU_AUTOLOG", "Log in automatically"},
    {"menu", "MENU_SLTLOG", "Log in silently"},
    {"menu", "MENU_SHOWUI", "Show"},
    {"menu", "MENU_FDPWD", "Forgot password"},
    {"menu", "MENU_MODIFY", "Change password"},
    {"menu", "MENU_STARTTASK", "Start tasks"},
    {"menu", "MENU_PAUSETASK", "Pause tasks"},
};

}  // namespace

// Only joins the path; whether the file exists is not checked here.
std::filesystem::path LauncherSettingsFile(const std::filesystem::path& program_folder) {
  return program_folder / "cfg.ini";
}

// settings must not be null. The reset comes first because the loop appends to held_values;
// without it a second load into the same record would keep the old entries and add the table
// again.
void LoadLauncherSettings(const std::filesystem::path& program_folder, LauncherSettings* settings) {
  *settings = LauncherSettings();
  std::filesystem::path file = LauncherSettingsFile(program_folder);
  settings->silent = platform::GetPrivateProfileInt("silent", "Silent", 0, file);
  settings->language = platform::GetPrivateProfileInt("language", "Language", 0, file);
  for (const KeyDefault& held : kHeldKeys) {
    std::string value = platform::GetPrivateProfileString(held.section, held.key, held.fallback, held.capacity, file);
    // Both names are compared because keys repeat across sections: "FindPwd" stands in "page" and
    // in "login-ui". The string_view wrappers make this compare text; bare const char* operands
    // would compare addresses.
    if (std::string_view(held.section) == "page" && std::string_view(held.key) == "Kestrin") {
      // Copied, not moved, since the same value also goes into held_values below; this must stay
      // ahead of the std::move.
      settings->home_page = value;
    }
    settings->held_values.push_back({held.section, held.key, std::move(value)});
  }
  // Here "srv" is a key of section "upd", unrelated to the table's "srv" section. These two values
  // have no table row, so they appear only in their own fields and not in held_values.
  settings->update_host = platform::GetPrivateProfileString("upd", "srv", "update.kestrin.example", kValueSize, file);
  settings->update_list_path =
      platform::GetPrivateProfileString("upd", "xml", "/Tavimo/UpdateXml.xml", kValueSize, file);
}

}  // namespace launcher
