/*
 * Parses the configuration file into one process-wide multimap and answers lookups from it.
 * InitConfig swaps in the whole new map, and LaunchCore as well as the framework library read it
 * back through ConfigValue. A mutex guards the map, and lookups return copies, so no caller holds
 * a reference into it.
 */
#include "outside/core/core_boot.h"

#include <fstream>
#include <map>
#include <mutex>

#include "outside/common/standin_journal.h"
#include "platform/text.h"

namespace tavimo::core {
namespace {

std::mutex g_lock;
std::multimap<std::string, std::string, std::less<>> g_config;

std::multimap<std::string, std::string, std::less<>> ReadConfig(std::ifstream& in) {
  std::multimap<std::string, std::string, std::less<>> values;
  std::string section;
  for (std::string line; std::getline(in, line);) {
    std::string_view text = platform::Trim(line);
    if (text.empty() || text.front() == '#') continue;
    // One character cannot be both brackets, so the text has at least two and size() - 2 cannot
    // wrap.
    if (text.front() == '[' && text.back() == ']') {
      section = std::string(platform::Trim(text.substr(1, text.size() - 2)));
      continue;
    }
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    std::string name(platform::Trim(text.substr(0, equals)));
    // Under "[core]" the line "launch = 3" is stored as "core.launch" with "3". Only the first "="
    // splits, and equal names keep their file order.
    values.emplace(section.empty() ? name : section + "." + name, platform::Trim(text.substr(equals + 1)));
  }
  return values;
}

}  // namespace

namespace boot {

bool InitConfig(const std::wstring& config_path) {
  std::string path = platform::WideToUtf8(config_path);
  kestrin::standin::Journal("InitConfig " + path);
  if (path.empty()) return false;
  std::ifstream in(path);
  if (!in) return false;
  auto values = ReadConfig(in);
  {
    // The guard must end before ConfigValue below, which locks the same non-recursive mutex. The
    // new values stay stored even when "core.accept" then refuses them.
    std::lock_guard guard(g_lock);
    g_config = std::move(values);
  }
  return config::ConfigValue("core.accept", "true") != "false";
}

int LaunchCore() {
  kestrin::standin::Journal("LaunchCore");
  return platform::ParseIntLikeAtoi(config::ConfigValue("core.launch", "0"));
}

int UnlaunchCore() {
  kestrin::standin::Journal("UnlaunchCore");
  return 0;
}

}  // namespace boot

namespace config {

std::vector<std::string> ConfigValues(std::string_view full_name) {
  std::lock_guard guard(g_lock);
  std::vector<std::string> found;
  auto [first, last] = g_config.equal_range(full_name);
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  return found;
}

std::string ConfigValue(std::string_view full_name, std::string_view fallback) {
  auto values = ConfigValues(full_name);
  return values.empty() ? std::string(fallback) : values.back();
}

}  // namespace config
}  // namespace tavimo::core
