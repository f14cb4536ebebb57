#pragma once
// Describing one media file as an asset record with ffprobe.

#include <filesystem>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// {id, kind, path, name, duration, width, height, fps, hasAudio, size} for
// the file's canonical path, with a fresh id. Fails with "素材文件不存在",
// "请选择文件", ffprobe's errors, "缺少数组 streams", "不支持的素材类型" or
// "无法读取素材时长".
Task<Result<Json>> probe_media_file(std::filesystem::path path);

// The asset record of an ffprobe JSON document for the file at `canonical`
// of `size` bytes (the steps after the probe has run).
Result<Json> asset_from_probe(const Json& probe, const std::filesystem::path& canonical, std::uint64_t size);

}  // namespace vantrel::media
