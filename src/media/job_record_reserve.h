#pragma once
// Room set aside beside a job's record for its final state. A disk that
// fills while a job runs, often with the job's own output, leaves no room
// for the record that tells how it ended; this reserve, given back at the
// end, makes that room.

#include <filesystem>
#include <string_view>

namespace vantrel::media {

// data/jobs/<id>.reserve, for an id already checked.
std::filesystem::path job_record_reserve_path(std::string_view job_id);

// Allocates the reserve; a disk too full for it leaves none.
void reserve_room_for_job_record(std::string_view job_id);

// Removes the reserve: whether there was one to give back.
bool release_job_record_reserve(std::string_view job_id);

}  // namespace vantrel::media
