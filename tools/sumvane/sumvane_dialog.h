#pragma once
// CKVmd5Dlg: Sumvane's main dialog: the tools' frame around a notebook with
// the file page and the text page, and a status bar whose left half tells
// what to do.
//
// Threads: built, run and destroyed on the window thread, after the
// interface language is applied to it.

#include <gtk/gtk.h>

#include <memory>

#include "tools/common/tool_dialog.h"
#include "tools/sumvane/file_md5_page.h"
#include "tools/sumvane/text_md5_page.h"

namespace sumvane {

class CKVmd5Dlg {
 public:
  CKVmd5Dlg();
  ~CKVmd5Dlg();
  CKVmd5Dlg(const CKVmd5Dlg&) = delete;
  CKVmd5Dlg& operator=(const CKVmd5Dlg&) = delete;

  tools::ToolDialog& frame() { return frame_; }
  GtkNotebook* tabs() const { return GTK_NOTEBOOK(tabs_); }
  GtkLabel* status() const { return GTK_LABEL(status_); }
  CFileMD5Dlg& file_page() { return file_page_; }
  CTextMD5Dlg& text_page() { return text_page_; }

  void Run() { frame_.Run(); }

 private:
  tools::ToolDialog frame_;
  CFileMD5Dlg file_page_;
  CTextMD5Dlg text_page_;
  GtkWidget* tabs_ = nullptr;
  GtkWidget* status_ = nullptr;
};

}  // namespace sumvane
