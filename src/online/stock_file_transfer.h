#pragma once
// download_stock_asset: the working step of a stock import job. It asks the
// provider for the item again, fetches the file through the guarded client
// into a temporary folder, checks that the bytes are the declared kind of
// media, and builds the asset record with its source and licence. Nothing
// outside the folder is written but the job's progress members.

#include <filesystem>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "online/stock_credentials.h"

namespace vantrel::online {

// `candidate` is the stored candidate (only providerAssetId and kind are
// read); `job` gets downloadedBytes, totalBytes and progress; `temp` must
// not exist yet and is made without its parents. The asset's path lies in
// `temp`, beside a thumbnail (video) or waveform (audio) when FFmpeg made
// one. Whatever `temp` holds after a failure is the caller's to remove.
Task<Result<Json>> download_stock_asset(StockCredentials credentials, Json candidate, Json& job, std::string variant,
                                        std::filesystem::path temp);

}  // namespace vantrel::online
