/*
 * Collects what is delivered about one page and hands out copies of it. Every PageRecord method
 * does its reads and writes of the shared state under the one mutex. Elements sit in a vector in
 * arrival order, and by_id_ maps each id to its index there, so the two must change together.
 * Reset empties both but carries the filter over, and View returns a snapshot that later
 * deliveries do not alter.
 */
#include "outside/plugins/page_record.h"

namespace chart {

namespace {

void ReplaceIfGiven(std::string& stored, const char* delivered) {
  if (delivered != nullptr && delivered[0] != '\0') stored = delivered;
}

}  // namespace

int Element::Total() const {
  int total = 0;
  // Inside Element the plain name Phase means the method, so the enum has to be written as
  // chart::Phase.
  for (int phase = 0; phase < kPhaseCount; ++phase) total += Phase(static_cast<chart::Phase>(phase));
  return total;
}

void PageRecord::Reset(const ChartSettings& settings) {
  std::lock_guard<std::mutex> hold(lock_);
  // Taken out before the page is replaced, as the assignment below would wipe it.
  ElementFilter filter = std::move(page_.filter);
  page_ = PageView{};
  page_.filter = std::move(filter);
  // Indices left over from the old page would point outside the emptied vector.
  by_id_.clear();
  page_.settings = settings;
}

void PageRecord::AddElement(const _HttpHookElementA& delivered) {
  std::lock_guard<std::mutex> hold(lock_);
  // The size before the append is the new element's index. For a known id try_emplace changes
  // nothing and yields the stored index, so ids 5, 3, 5 use slots 0, 1, 0.
  auto [slot, added] = by_id_.try_emplace(delivered.id, page_.elements.size());
  if (added) page_.elements.emplace_back();
  Element& element = page_.elements[slot->second];
  element.id = delivered.id;
  ReplaceIfGiven(element.url, delivered.url);
  ReplaceIfGiven(element.file_type, delivered.file_type);
  ReplaceIfGiven(element.response_code, delivered.response_code);
  ReplaceIfGiven(element.server_ip, delivered.server_ip);
  ReplaceIfGiven(element.request_header, delivered.request_header);
  ReplaceIfGiven(element.response_header, delivered.response_header);
  element.download_size = delivered.download_size;
  element.dns_flag = delivered.dns_flag != 0;
  element.new_connection = delivered.new_connection_flag != 0;
  element.start = delivered.start_time;
  // The order must match the Phase enum, which indexes this array.
  element.phases = {delivered.block_time, delivered.dns_time,  delivered.connect_time, delivered.ssl_time,
                    delivered.send_time,  delivered.wait_time, delivered.receive_time};
}

void PageRecord::SetStartRender(int ms) {
  std::lock_guard<std::mutex> hold(lock_);
  page_.milestones.start_render = ms;
}

void PageRecord::SetFirstScreen(int ms) {
  std::lock_guard<std::mutex> hold(lock_);
  page_.milestones.first_screen = ms;
}

void PageRecord::SetDocumentComplete(int ms, const char* url) {
  std::lock_guard<std::mutex> hold(lock_);
  page_.milestones.document_complete = ms;
  // A std::string must not be assigned from a null pointer.
  page_.milestones.url = url != nullptr ? url : "";
}

void PageRecord::AddPicture(Picture picture) {
  // Allocated before locking, which keeps the locked part short. Views then share the picture
  // through the pointer instead of copying its pixels.
  auto shared = std::make_shared<const Picture>(std::move(picture));
  std::lock_guard<std::mutex> hold(lock_);
  page_.pictures.push_back(std::move(shared));
}

void PageRecord::AddScore(int score) {
  std::lock_guard<std::mutex> hold(lock_);
  page_.scores.push_back(score);
}

void PageRecord::EndPage() {
  std::lock_guard<std::mutex> hold(lock_);
  page_.ended = true;
}

void PageRecord::SetFilter(ElementFilter filter) {
  std::lock_guard<std::mutex> hold(lock_);
  page_.filter = std::move(filter);
}

PageView PageRecord::View() const {
  std::lock_guard<std::mutex> hold(lock_);
  return page_;
}

}  // namespace chart
