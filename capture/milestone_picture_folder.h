#pragma once
// The private folder of this run's milestone pictures: made with mkdtemp
// (mode 0700) under $TMPDIR or /tmp the first time it is asked for, named
// "Kestrin-pictures-<pid>-XXXXXX", and removed with everything in it when the
// process exits. Making it first removes what runs of the same user left
// behind when they died: folders of that name, owned by this user, whose
// process is gone. Pictures a page still needs after the run are copied
// beside its result file when it is saved. Any thread.

#include <filesystem>

namespace capture {

// The folder; empty when it cannot be made.
std::filesystem::path MilestonePictureFolder();

// Removes the picture folders in base that belong to this user's runs whose
// process is gone; links and anything of another user are left alone.
void RemoveDeadRunPictureFolders(const std::filesystem::path& base);

}  // namespace capture
