#ifndef OUTSIDE_PLUGINS_CHART_PLUGIN_API_H_
#define OUTSIDE_PLUGINS_CHART_PLUGIN_API_H_
/* The interface between Ferrolux's chart host and a chart plug-in.
 *
 * A chart plug-in is a shared object in "plugins/" beside the program
 * ("Scorecard.so", "Itemgraph.so", ...). The host loads it with dlopen, binds
 * the twelve exports below by name with dlsym (a missing export is skipped),
 * builds one chart tab for it and streams the shown page into it. Every
 * export and slot returns int; the host ignores every result.
 *
 * Calls, threads and lifetimes:
 * - Window thread (the GTK main loop): TabInit right after loading;
 *   GetMyTabTip, GetMyTabIcon, CreateTabInterface, then TabReset and
 *   TabSetIScore when the tabs are built (the last two only for a plug-in
 *   that exports CreateTabInterface); TabReset at every reset of the host;
 *   TabRelease once at close, right before the library is unloaded.
 * - The host's output thread, one event at a time in posting order: the five
 *   slots of IChartTab, TabSetFilter and SetLxrData. Only one output thread
 *   runs at a time, but a reset replaces it with a new one: do not keep
 *   thread-local state between calls.
 * - Any thread: TabSetScore, synchronously inside IScore::SetScore on the
 *   thread of whoever reported the score (this plug-in included).
 * Each plug-in must therefore guard what its window-thread code (drawing)
 * shares with its output-thread code, and must not call GTK from the output
 * thread: hand the data over under a lock and schedule a redraw with
 * g_idle_add / gdk_threads_add_idle, cancelling pending sources in
 * TabRelease.
 *
 * Every pointer the host hands over (element, document-complete record,
 * filter record, bitmap, label and path texts) is valid only during the call;
 * copy what you keep. Texts are NUL-terminated UTF-8.
 *
 * The page window written by CreateTabInterface is a GtkWidget of the
 * plug-in's own making (a GtkDrawingArea, say). The host hosts it in the
 * chart tab: it takes a reference of its own (sinking a floating one), places
 * it inside the main window and shows or hides it with the tab. The plug-in
 * destroys it in TabRelease (gtk_widget_destroy), so that no signal handler
 * of the library stays connected after it is unloaded; for the same reason a
 * plug-in registers no GType of its own. */

#include <stddef.h>
#include <stdint.h>

#include "outside/hook/http_hook_element.h"

/* GTK's own declaration of its widget type, so that this header needs no GTK
 * include path; repeating the typedef is allowed in C11 and C++. */
typedef struct _GtkWidget GtkWidget;

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Records the host hands to plug-ins                                        */

/* The document-complete milestone: milliseconds from the page's navigation
 * start, and the page's address. */
typedef struct TabDocumentCompleteInfo {
  int32_t milliseconds;
  const char* url;
} TabDocumentCompleteInfo;

/* A milestone thumbnail (320 x 180 as the host makes them): rows top to
 * bottom, stride bytes apart, channels 3 (R, G, B) or 4 (R, G, B, A with
 * straight alpha), 8 bits each. The pixels stay owned by the host. */
typedef struct ChartBitmap {
  int32_t width;
  int32_t height;
  int32_t stride;
  int32_t channels;
  const uint8_t* pixels;
} ChartBitmap;

/* The request filter of the filter dialog: seven pairs of a switch (0 off,
 * 1 on) and a UTF-8 text, in this order. The element-type and
 * response-code texts list the ticked options, each followed by "\r\n"; the
 * other five are what the user typed, whole whatever their length. A text
 * is `length` bytes at `text`, followed by a NUL; the host never hands over
 * a null text. How a plug-in applies the filter is its own business. */
typedef struct TabFilterPair {
  int32_t on;
  uint32_t length;
  const char* text;
} TabFilterPair;

typedef struct TabFilterRecord {
  TabFilterPair element_type;            /* "element_type" and its options */
  TabFilterPair response_code;           /* "response_code" and its options */
  TabFilterPair url_include;             /* "url_include", "url_text" */
  TabFilterPair request_header_include;  /* "request_header_include" */
  TabFilterPair response_header_include; /* "response_header_include" */
  TabFilterPair element_type_include;    /* "element_type_include" */
  TabFilterPair ns_include;              /* "ns_include", "ns_text" */
} TabFilterRecord;

#define TAB_FILTER_PAIR_COUNT 7

/* Points a filter pair at a NUL-terminated text, which it borrows: the text
 * must outlive every use of the record. A null text points at "". */
static inline void TabFilterSetText(TabFilterPair* pair, const char* text) {
  uint32_t n = 0;
  if (text == NULL) text = "";
  while (text[n] != '\0') ++n;
  pair->text = text;
  pair->length = n;
}

/* Sizes of the buffers handed to GetMyTabTip and GetMyTabIcon, zeroed by the
 * host; a plug-in writes at most size - 1 bytes and a terminator (the host
 * cuts at the size anyway). */
#define CHART_TAB_TIP_SIZE 100
#define CHART_TAB_ICON_SIZE 255

/* Tab ids handed to CreateTabInterface: this one for the first plug-in that
 * exports it, one more for each further one, in load order. */
#define CHART_FIRST_TAB_ID 3500

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ------------------------------------------------------------------------ */
/* Interfaces: C++ classes with virtual slots in the order given. The tab    */
/* object a plug-in hands back is a C++ object; code in C sees both          */
/* interfaces as opaque types only.                                          */

#ifdef __cplusplus

/* The tab object of a plug-in, written by CreateTabInterface; the host calls
 * it on the output thread and never deletes it (the plug-in frees it in
 * TabRelease). TabPageEnd also comes once more at close. */
class IChartTab {
 public:
  virtual int TabElement(const _HttpHookElementA* element) = 0;
  virtual int TabFirstScreen(int milliseconds) = 0;
  virtual int TabStartRender(int milliseconds) = 0;
  virtual int TabDocumentComplete(const TabDocumentCompleteInfo* info) = 0;
  virtual int TabPageEnd() = 0;

 protected:
  ~IChartTab() = default;
};

/* The host's score relay, handed over by TabSetIScore and valid until
 * TabRelease. SetScore may be called from any thread, also from inside a
 * call of the host; it calls TabSetScore of every plug-in (the caller
 * included) synchronously on the calling thread, so a plug-in must not hold a
 * lock of its own that its TabSetScore takes while it calls SetScore. */
class IScore {
 public:
  virtual int SetScore(int score) = 0;

 protected:
  ~IScore() = default;
};

#else /* C */

typedef struct IChartTab IChartTab;
typedef struct IScore IScore;

#endif /* __cplusplus */

/* ------------------------------------------------------------------------ */
/* The twelve exports. A plug-in defines those it supports with
 * CHART_PLUGIN_EXPORT; the host binds each by this name. */

#define CHART_PLUGIN_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Once, after loading. */
int TabInit(void);
/* Clear the charts: at tab building and at every reset of the host. */
int TabReset(void);
/* Once, when the tabs are built: owner is the main window (may be null),
 * tab_id the tab's id; write the page window and the tab object (either may
 * stay null: no page, no slot calls). */
int CreateTabInterface(GtkWidget* owner, int tab_id, GtkWidget** page_window, IChartTab** tab_object);
/* Once, when the tabs are built: the tab's title into a zeroed buffer of
 * CHART_TAB_TIP_SIZE bytes. */
int GetMyTabTip(char* buffer);
/* Once, when the tabs are built: the tab's icon into a zeroed buffer of
 * CHART_TAB_ICON_SIZE bytes, as a kit image text ("file='default_icon.png'",
 * an image of the program's skin) or empty; handed to the tab unchanged. */
int GetMyTabIcon(char* buffer);
/* Bound but never called. */
int TabSave(void);
int TabLoad(void);
/* Once, after TabReset when the tab is built: the host's score relay. */
int TabSetIScore(IScore* score);
/* A score reported by any plug-in (see IScore). */
int TabSetScore(int score);
/* Once at close, right before unloading: free windows and data. */
int TabRelease(void);
/* Output thread: a new request filter; reserved is always 0. */
int TabSetFilter(int reserved, const TabFilterRecord* filter);
/* Output thread: a milestone picture. thumbnail as ChartBitmap says; label
 * the milestone and its time ("开始渲染：%d ms", "首屏截图：%d ms",
 * "页面完成：%d ms"); image_path the full-size JPEG file. */
int SetLxrData(const ChartBitmap* thumbnail, const char* label, const char* image_path);

/* The exports' types, as the host binds them. */
typedef int (*TabInitFn)(void);
typedef int (*TabResetFn)(void);
typedef int (*CreateTabInterfaceFn)(GtkWidget*, int, GtkWidget**, IChartTab**);
typedef int (*GetMyTabTipFn)(char*);
typedef int (*GetMyTabIconFn)(char*);
typedef int (*TabSaveFn)(void);
typedef int (*TabLoadFn)(void);
typedef int (*TabSetIScoreFn)(IScore*);
typedef int (*TabSetScoreFn)(int);
typedef int (*TabReleaseFn)(void);
typedef int (*TabSetFilterFn)(int, const TabFilterRecord*);
typedef int (*SetLxrDataFn)(const ChartBitmap*, const char*, const char*);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ------------------------------------------------------------------------ */
/* The layouts both sides rely on (LP64).                                    */

#ifdef __cplusplus
#define CHART_PLUGIN_STATIC_ASSERT static_assert
#else
#define CHART_PLUGIN_STATIC_ASSERT _Static_assert
#endif

CHART_PLUGIN_STATIC_ASSERT(sizeof(void*) == 8, "chart plug-ins are built for LP64");
CHART_PLUGIN_STATIC_ASSERT(sizeof(_HttpHookElementA) == 120, "element record size");
CHART_PLUGIN_STATIC_ASSERT(offsetof(_HttpHookElementA, url) == 16, "element url offset");
CHART_PLUGIN_STATIC_ASSERT(offsetof(_HttpHookElementA, download_size) == 64, "element size offset");
CHART_PLUGIN_STATIC_ASSERT(offsetof(_HttpHookElementA, receive_time) == 112, "element receive offset");
CHART_PLUGIN_STATIC_ASSERT(sizeof(TabDocumentCompleteInfo) == 16, "document-complete record size");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabDocumentCompleteInfo, url) == 8, "document-complete url offset");
CHART_PLUGIN_STATIC_ASSERT(sizeof(ChartBitmap) == 24, "bitmap record size");
CHART_PLUGIN_STATIC_ASSERT(offsetof(ChartBitmap, pixels) == 16, "bitmap pixels offset");
CHART_PLUGIN_STATIC_ASSERT(sizeof(TabFilterPair) == 16, "filter pair size");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabFilterPair, length) == 4, "filter length offset");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabFilterPair, text) == 8, "filter text offset");
CHART_PLUGIN_STATIC_ASSERT(sizeof(TabFilterRecord) == 7 * 16, "filter record size");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabFilterRecord, response_code) == 1 * 16, "filter pair 1");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabFilterRecord, url_include) == 2 * 16, "filter pair 2");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabFilterRecord, request_header_include) == 3 * 16, "filter pair 3");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabFilterRecord, response_header_include) == 4 * 16, "filter pair 4");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabFilterRecord, element_type_include) == 5 * 16, "filter pair 5");
CHART_PLUGIN_STATIC_ASSERT(offsetof(TabFilterRecord, ns_include) == 6 * 16, "filter pair 6");

#undef CHART_PLUGIN_STATIC_ASSERT

#endif /* OUTSIDE_PLUGINS_CHART_PLUGIN_API_H_ */
