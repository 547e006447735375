#pragma once
// The content size of a page as the milestone timer and the whole-page
// picture measure it: a frameset page by its frames (side by side when the
// frameset has columns, else stacked), a page whose body holds one IFRAME and
// nothing but scripts beside it by that frame's document, any other page by
// its body's scroll size.
//
// Window thread (GetPageContentSize waits for the browser); false when the page cannot be
// measured, the outputs then 0 or partly summed.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace browser {
class Tab;
}

namespace capture {

// The scroll size of the body of the document in frame frame_id.
using BodyScrollSize = std::function<bool(const std::string& frame_id, int* width, int* height)>;

// Measures a document node of a DOM.getDocument tree (pierced, so frames
// carry their contentDocument) that lives in frame frame_id.
bool MeasureDocument(const nlohmann::json& document, const std::string& frame_id,
                     const BodyScrollSize& body_size, int* width, int* height);

// The page in tab, read in one DOM snapshot.
bool GetPageContentSize(browser::Tab& tab, int* width, int* height);

// The same size, read as RequestPageContentSize reads it but waiting for the
// answer: one small evaluation, the DOM snapshot only for frames. Any thread.
bool ReadPageContentSize(browser::Tab& tab, int* width, int* height);

// The content size of the page in tab as GetPageContentSize gives it, without
// the main loop waiting: a page whose body is a plain BODY is measured by one
// small evaluation in the page; a frameset page, or a body holding a lone
// IFRAME, by the DOM snapshot once the evaluation has told so. done runs on
// the main loop with the size, or with nothing when the page cannot be
// measured; not at all when the tab has gone by then.
using ContentSizeReply = std::function<void(std::optional<std::pair<int, int>> size)>;
void RequestPageContentSize(browser::Tab& tab, ContentSizeReply done);

}  // namespace capture
