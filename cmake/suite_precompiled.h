// The standard library headers most of the suite's sources include, parsed
// once per kind of target instead of once per source (see
// suite_precompile_headers in cmake/Suite.cmake). Only the standard library:
// a larger header (GTK, JSON, the result schema) costs every source that
// does not use it more to load than it saves the ones that do.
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
