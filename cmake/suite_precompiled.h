// The headers most of the suite's sources include, parsed once per target
// instead of once per source (see suite_precompile_headers in
// cmake/Suite.cmake). Only headers whose presence changes nothing for a
// source that does not use them: the standard library and JSON; GTK and the
// result schema's classes where the target can see them.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#if __has_include(<gtk/gtk.h>)
#include <gtk/gtk.h>
#endif

#if __has_include("pbHttpResultNode.pb.h")
#include "pbHttpResultNode.pb.h"
#endif
