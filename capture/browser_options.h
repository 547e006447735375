#pragma once
// BrowserOptions: the browser restrictions, speed limit, custom-header rule
// and custom hosts and headers that a page load or a script asks for.
//
// The main window keeps one by value and fills only run_java (its scripts
// switch), download_activex and run_activex before each page. Every script
// document owns another one, filled from its script file or from the script
// defaults; the document registers itself as the owner so that each change
// reaches its view as a document-property event.
//
// Owns its texts and maps; borrows the owner, which must outlive the record
// or unregister with SetOwnerDocument(nullptr). Window thread only.

#include <map>
#include <string>
#include <string_view>

namespace capture {

// Told about every change of the options it owns.
class BrowserOptionsOwner {
 public:
  virtual void OnBrowserOptionsChanged() = 0;

 protected:
  ~BrowserOptionsOwner() = default;
};

class BrowserOptions {
 public:
  // Both maps compare their keys by plain byte order.
  using TextMap = std::map<std::string, std::string>;

  bool GetBlockPopup() const { return block_popup_; }
  bool GetClearCache() const { return clear_cache_; }
  bool GetDisableCompression() const { return disable_compression_; }
  bool GetRunScript() const { return run_script_; }
  bool GetRunJava() const { return run_java_; }
  bool GetDownloadActiveX() const { return download_activex_; }
  bool GetRunActiveX() const { return run_activex_; }
  int GetSpeedLimit() const { return speed_limit_; }
  bool GetImplementDocHostUIHandler() const { return implement_idochostuihandler_; }
  const std::string& GetModify() const { return modify_; }
  const TextMap& GetCustomHosts() const { return custom_hosts_; }
  const TextMap& GetCustomHeaders() const { return custom_headers_; }

  // Each setter stores its value and then notifies the owner, also when the
  // value did not change.
  void SetBlockPopup(bool value);
  void SetClearCache(bool value);
  void SetDisableCompression(bool value);
  void SetRunScript(bool value);
  void SetRunJavaOption(bool value);
  void SetDownloadActiveXOption(bool value);
  void SetRunActiveXOption(bool value);
  void SetSpeedLimit(int value);
  void SetImplementDocHostUIHandler(bool value);
  void SetModify(std::string_view value);

  // A key already present keeps its first value; the owner is told in
  // either case.
  void AddCustomHost(std::string_view deamon, std::string_view host);
  void AddCustomHeader(std::string_view name, std::string_view value);
  void ClearCustomHosts();
  void ClearCustomHeaders();

  // Tells the owner, if any, that a document property changed.
  void NotifyBrowserOptionsChanged();
  void SetOwnerDocument(BrowserOptionsOwner* owner) { owner_ = owner; }
  BrowserOptionsOwner* GetOwnerDocument() const { return owner_; }

  // The address part of a custom host text: everything before the first "[".
  static std::string_view HostAddress(std::string_view host);
  // The port of a custom host text "address[port]": the decimal number
  // between the first "[" and a "]" that ends the text; -1 when the text has
  // no such port or the number does not fit 0..65535.
  static int HostPort(std::string_view host);

 private:
  bool block_popup_ = false;
  bool clear_cache_ = false;
  bool disable_compression_ = false;
  bool run_script_ = false;
  bool run_java_ = false;
  bool download_activex_ = false;
  bool run_activex_ = false;
  int speed_limit_ = 0;
  bool implement_idochostuihandler_ = false;
  std::string modify_;
  TextMap custom_hosts_;
  TextMap custom_headers_;
  BrowserOptionsOwner* owner_ = nullptr;
};

}  // namespace capture
