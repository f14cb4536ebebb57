#pragma once
// The groups of front-end operations, each in its own file. The dispatcher
// collects them once; a name given twice is a mistake in the program.

#include <vector>

#include "desktop/native_operation.h"

namespace vantrel::desktop {

// The start-up view, projects, the timeline and the storage location.
std::vector<NativeOperation> project_operations();
// Media import, waveforms and previews, export, silences, highlights, jobs.
std::vector<NativeOperation> media_operations();
// Covers: frames, backgrounds, previews, storing, export, templates.
std::vector<NativeOperation> cover_operations();
// The clipboard and opening folders and addresses.
std::vector<NativeOperation> system_operations();
// Settings, the analytics preference and revealing files.
std::vector<NativeOperation> settings_operations();
// The interface language of the menu.
std::vector<NativeOperation> menu_operations();
// The self-update flow.
std::vector<NativeOperation> update_operations();
// The cloud account and its hosted models.
std::vector<NativeOperation> cloud_operations();
// Stock-media providers and their credentials.
std::vector<NativeOperation> stock_operations();
// Agents: catalogue, configuration, turns, permissions and the stream.
std::vector<NativeOperation> agent_operations();

}  // namespace vantrel::desktop
