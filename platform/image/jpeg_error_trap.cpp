/*
 * Fills in a libjpeg error manager whose fatal errors, and on request the early-end warning, store
 * their text and jump to the caller's setjmp.
 */
#include "platform/image/jpeg_error_trap.h"

#include <jerror.h>

#include <cstring>

namespace image {
namespace {

void JumpOut(j_common_ptr info) {
  auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  std::longjmp(trap->jump, 1);
}

void Quiet(j_common_ptr) {}

void CutShortJumpsOut(j_common_ptr info, int level) {
  // libjpeg passes level -1 for warnings; trace messages come with 0 or more and are dropped.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JumpOut(info);
}

}  // namespace

void InstallJpegErrorTrap(JpegErrorTrap& trap, bool cut_short_is_error) {
  std::memset(&trap, 0, sizeof trap);
  jpeg_std_error(&trap.manager);
  trap.manager.error_exit = JumpOut;
  trap.manager.output_message = Quiet;
  if (cut_short_is_error) trap.manager.emit_message = CutShortJumpsOut;
}

}  // namespace image
