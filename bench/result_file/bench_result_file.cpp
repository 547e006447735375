// Saves one data item of 20 pages with 500 elements each to a result file
// and opens it again, and compares that with the schema classes serialising
// and parsing the same collection in memory. Prints both times (the best of
// several runs, taken in turns) and, last, the ratio; the target is at most
// 1.5.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "capture/result_data_file.h"
#include "schema/pbHttpResultNode.pb.h"

namespace {

constexpr int kPages = 20;
constexpr int kElementsPerPage = 500;
constexpr int kRuns = 15;

std::shared_ptr<capture::DataItem> MakeItem() {
  auto item = std::make_shared<capture::DataItem>();
  item->data_type = capture::kScriptData;
  item->title = "/home/user/scripts/shop.ksx";
  for (int p = 0; p < kPages; ++p) {
    auto page = std::make_shared<capture::PageElement2>();
    page->start_render = 300 + p, page->first_screen = 900 + p, page->document_complete = 2400 + p;
    page->url = "http://shop.example.test/catalogue/page" + std::to_string(p) + ".html";
    for (int e = 0; e < kElementsPerPage; ++e) {
      auto element = std::make_shared<capture::OwnedHookElement>();
      _HttpHookElementA& numbers = element->numbers();
      numbers.id = e;
      numbers.download_size = 1000 + e * 37;
      numbers.start_time = e * 3, numbers.block_time = e % 5, numbers.dns_time = e % 11;
      numbers.connect_time = e % 13, numbers.ssl_time = e % 7, numbers.send_time = 1;
      numbers.wait_time = 40 + e % 50, numbers.receive_time = 5 + e % 30;
      const std::string path = "/static/assets/v" + std::to_string(p) + "/file" + std::to_string(e) + ".js";
      element->SetText(capture::HookText::kUrl, std::string_view("http://cdn" + std::to_string(e % 4) +
                                                                  ".example.test" + path));
      element->SetText(capture::HookText::kFileType, std::string_view("application/javascript"));
      element->SetText(capture::HookText::kResponseCode, std::string_view("200"));
      element->SetText(capture::HookText::kServerIp, std::string_view("10.0.0." + std::to_string(e % 250)));
      element->SetText(capture::HookText::kRequestHeader,
                       std::string_view("GET " + path +
                                        " HTTP/1.1\r\nHost: cdn.example.test\r\nUser-Agent: Mozilla/5.0 (X11; Linux "
                                        "x86_64)\r\nAccept: */*\r\nAccept-Encoding: gzip, deflate\r\nReferer: "
                                        "http://shop.example.test/\r\nConnection: keep-alive\r\n\r\n"));
      element->SetText(capture::HookText::kResponseHeader,
                       std::string_view("HTTP/1.1 200 OK\r\nContent-Type: application/javascript\r\nContent-Length: " +
                                        std::to_string(numbers.download_size) +
                                        "\r\nCache-Control: max-age=31536000\r\nETag: \"5f2a-" + std::to_string(e) +
                                        "\"\r\nServer: nginx\r\nDate: Mon, 15 Dec 2014 10:30:00 GMT\r\n\r\n"));
      page->elements.push_back(element);
    }
    item->pages.push_back(page);
  }
  item->current_page = kPages - 1;
  return item;
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The folder to write in: memory-backed when there is one, so that the
// figure is our own work and not the disk's flush.
std::filesystem::path MakeFolder() {
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/bench-result-file-XXXXXX";
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

}  // namespace

int main() {
  const std::filesystem::path folder = MakeFolder();
  if (folder.empty()) return 1;
  capture::DataControlCenter hub;
  auto item = MakeItem();

  const auto save_and_open = [&] {
    for (const auto& page : item->pages) page->has_data = true;  // as after a capture
    capture::DataControlCenter reader;
    if (!capture::WriteDataFile(hub, "bench.lxr", folder, *item) ||
        !capture::ReadDataFile(folder / "bench.lxr", reader) || reader.items().size() != 1) {
      std::fprintf(stderr, "save or open failed\n");
      std::exit(1);
    }
  };
  save_and_open();  // the file the schema's collection is read from

  Kestrin::pbFerroluxResultDataCollection collection;
  std::ifstream file(folder / "bench.lxr", std::ios::binary);
  if (!collection.ParseFromIstream(&file)) return 1;
  const auto serialise_and_parse = [&] {
    std::string bytes;
    collection.SerializeToString(&bytes);
    Kestrin::pbFerroluxResultDataCollection parsed;
    if (!parsed.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) std::exit(1);
  };
  // Taken in turns, so that a change of the machine's load meets both alike.
  double ours = 1e9, schema = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    ours = std::min(ours, Seconds(save_and_open));
    schema = std::min(schema, Seconds(serialise_and_parse));
  }

  std::filesystem::remove_all(folder);
  std::printf("collection: %d pages of %d elements, %zu bytes, written in %s\n", kPages, kElementsPerPage,
              collection.ByteSizeLong(), folder.parent_path().c_str());
  std::printf("save and open a result file: %.2f ms\n", ours * 1000);
  std::printf("schema serialise and parse:  %.2f ms\n", schema * 1000);
  std::printf("ratio (target at most 1.5): %.2f\n", ours / schema);
  return 0;
}
