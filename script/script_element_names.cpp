/*
 * Turns an element id into the name a script file uses for it, in full or compact form. Full names
 * are looked up by the enum's value and compact ones are computed from it, so the table must keep
 * the enum's order and length. Moving an id also changes the compact names of the ids it shifts.
 */
#include "script/script_element_names.h"

#include <string_view>

namespace script_manager {

namespace {

// Full names by element id.
constexpr std::string_view kFullNames[kScriptElementCount] = {
    "version",
    "y",
    "browser",
    "browser_times",
    "value",
    "config",
    "block_popup",
    "clear_cache",
    "disable_compression",
    "step",
    "slow_threshold",
    "download_activex",
    "screenshot",
    "custom_host",
    "custom_headers",
    "post_data",
    "key_code",
    "url",
    "type",
    "implement_idochostuihandler",
    "return_data",
    "values",
    "return_slow_count",
    "run_java",
    "timeout",
    "auto_scroll",
    "allow_redirection",
    "frame",
    "method",
    "transaction",
    "run_script",
    "run_activex",
    "actions",
    "action",
    "wait_time",
    "header",
    "modify",
    "group_id",
    "doms",
    "enabled",
    "x",
    "name",
    "return_error_count",
    "y_on_browser",
    "keyword",
    "key_codes",
    "x_on_browser",
    "return_header",
    "event",
    "condition",
    "express",
    "filter_url",
    "keywords",
    "filter_urls",
    "locator",
    "id",
    "steps",
    "cruise",
    "window",
    "dom",
    "custom_hosts",
    "deamon",
    "host",
    "selected_index",
    "script",
    "language",
    "first_screen_height",
    "urls_on_page_load",
    "url_on_page_load",
    "filter_urls_white_list",
    "filter_urls_white_list_item",
    "locator_of_ads_container",
    "speed_limit",
};

}  // namespace

std::string GetElementName(ScriptElement id, ScriptNaming naming) {
  const int n = static_cast<int>(id);
  if (naming == ScriptNaming::kFull) return std::string(kFullNames[n]);
  // Eleven ids share a letter: the first stands alone and the next ten take the digits 0 to 9. Id
  // 11 gives "b", id 29 gives 'c' and 29 % 11 - 1 = 6, so "c6", and id 72 gives "g5".
  std::string compact(1, static_cast<char>('a' + n / 11));
  if (n % 11 != 0) compact += static_cast<char>('0' + n % 11 - 1);
  return compact;
}

}  // namespace script_manager
