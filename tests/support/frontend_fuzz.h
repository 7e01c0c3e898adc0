// The front end's pages driven with their own handlers, for the fuzz
// harnesses of menu packages and of profile and save files: the menu system
// and the front-end manager started on a PC data pack in a private folder
// (which also holds the profiles), each page shown through the manager
// and driven for a bounded number of frames by a fixed walk of keys, typed
// letters and pointer moves and clicks, then every page popped.
#pragma once
#include <string>
#include <vector>

#include "datapack/datapack_writer.h"
#include "platform/types.h"

namespace fefuzz {

// Frames each page is driven for.
constexpr i32 kFramesPerPage = 12;

// Once per process: the private folder, a settings manager (unless one is
// set already), the front end's local texts, a drawing host that counts, the
// assertion hook of the menus.
void Prepare();
// The folder (ends without a separator).
const std::string& Folder();

// Starts the menus on the data pack of these entries and the front end's
// local texts (the manager's Init: handlers registered, packages 0 and 1
// loaded, the profile list read). Stop first when running.
void Start(const std::vector<tools::PackEntry>& entries);
void Stop();

// Shows the page by the front end's page id and drives it; the walk of
// events is varied by the seed. Every page is popped afterwards and the
// engine's quit and pause flags cleared.
void DrivePage(i32 pageId, u32 seed);
// Shows a message box of the type for the text key and drives it.
void DriveBox(i32 type, const char* key, u32 seed);
// Every page id of the front end, then every box type.
void DriveAll(u32 seed);

}  // namespace fefuzz
