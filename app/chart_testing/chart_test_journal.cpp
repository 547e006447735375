#include "app/chart_testing/chart_test_journal.h"

extern "C" chart_testing::ChartTestJournal* ChartTestJournalInstance() {
  // Never destroyed: plug-ins still loaded at exit record their unload.
  static auto* journal = new chart_testing::ChartTestJournal;
  return journal;
}
