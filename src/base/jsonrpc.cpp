/*
 * Builds JSON-RPC 2.0 messages as ordered objects, so the order of the assignments is the order in
 * which members are written out. Payloads are taken by value and moved into the envelope, which
 * spares a deep copy when the caller moves them in; the id is copied, so the caller keeps its own.
 */
#include "base/jsonrpc.h"

namespace vantrel {

Json make_jsonrpc_request(const Json& id, std::string_view method, Json params) {
    Json envelope = Json::object();
    envelope["jsonrpc"] = "2.0";
    envelope["id"] = id;
    envelope["method"] = method;
    // The member is written even when `params` is null; it is not left out.
    envelope["params"] = std::move(params);
    return envelope;
}

// Without an id the receiver sends no answer, so a failure on its side is not reported back.
Json make_jsonrpc_notification(std::string_view method, Json params) {
    Json envelope = Json::object();
    envelope["jsonrpc"] = "2.0";
    envelope["method"] = method;
    envelope["params"] = std::move(params);
    return envelope;
}

Json make_jsonrpc_result(const Json& id, Json result) {
    Json envelope = Json::object();
    envelope["jsonrpc"] = "2.0";
    envelope["id"] = id;
    envelope["result"] = std::move(result);
    return envelope;
}

Json make_jsonrpc_error(const Json& id, std::int64_t code, std::string_view message) {
    Json error = Json::object();
    error["code"] = code;
    error["message"] = message;
    return make_jsonrpc_error_answer(id, std::move(error));
}

Json make_jsonrpc_error_answer(const Json& id, Json error) {
    Json envelope = Json::object();
    envelope["jsonrpc"] = "2.0";
    envelope["id"] = id;
    envelope["error"] = std::move(error);
    return envelope;
}

}  // namespace vantrel
