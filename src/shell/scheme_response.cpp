/*
 * Turns an in-memory answer into a WebKit response, and reads a request's method and headers into
 * standard types. The body reaches WebKit as a stream over the answer's own string; each local
 * reference is dropped once the next object holds its own.
 */
#include "shell/scheme_response.h"

#include "base/ascii_case.h"

namespace vantrel::shell {

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeAnswer answer) {
    auto* body = new std::string(std::move(answer.body));
    // The bytes borrow the string's buffer instead of copying it, so the string lives on the heap
    // and is deleted only when the last reference to the bytes goes.
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, body);
    const gsize length = g_bytes_get_size(bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, answer.status, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        // Compared in lower case because header names ignore case.
        if (ascii_lowercase(name) == "content-type")
            webkit_uri_scheme_response_set_content_type(response, value.c_str());
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(request);
}

std::string scheme_request_method(WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    return method ? method : "GET";
}

std::vector<std::pair<std::string, std::string>> scheme_request_headers(WebKitURISchemeRequest* request) {
    std::vector<std::pair<std::string, std::string>> headers;
    SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!soup_headers) return headers;
    // Calls back once per header before it returns, so the pointer to the local list stays valid,
    // and a repeated name gives separate entries.
    soup_message_headers_foreach(
        soup_headers,
        [](const char* name, const char* value, gpointer list) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(list)->emplace_back(name, value);
        },
        &headers);
    return headers;
}

}  // namespace vantrel::shell
