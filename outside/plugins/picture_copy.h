#pragma once
// Copies a milestone thumbnail as the host hands it over (RGB, or RGBA with
// straight alpha, rows stride bytes apart) into a Picture in cairo's
// premultiplied ARGB format, so that it outlives the call.

#include "outside/plugins/chart_plugin_api.h"
#include "outside/plugins/page_record.h"

namespace chart {

// A null or malformed bitmap gives a picture without pixels (label and path
// are kept all the same).
Picture CopyPicture(const ChartBitmap* bitmap, const char* label, const char* path);

}  // namespace chart
