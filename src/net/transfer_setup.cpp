// The curl easy handle of one request: every option the client decides,
// the callbacks that hand the answer to the waiting coroutine, and the test
// seams of builds made for the tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "base/ascii_case.h"
#include "net/header_value.h"
#include "net/test_seams.h"
#include "net/transfer.h"

namespace vantrel::net::detail {

namespace {

// Receiving stops while this much of the body waits for the reader.
constexpr std::size_t kPauseAtPendingBytes = std::size_t{1} << 20;
// Passed to curl as the receive buffer size, a quarter of the pause threshold above.
constexpr long kReceiveBufferBytes = 256 * 1024;

// The result is a view into the caller's text, so it lives no longer than that text. Text made up
// of blanks alone comes back empty.
std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The stated length: Content-Length unless the body is sent in chunks.
std::optional<std::uint64_t> stated_length(const std::vector<HttpHeader>& fields) {
    // Stays empty until a usable Content-Length is found. After that, further ones are skipped, so
    // the first usable value wins.
    std::optional<std::uint64_t> length;
    for (const HttpHeader& field : fields) {
        const std::string name = ascii_lowercase(field.name);
        // Leaving here also discards a Content-Length read earlier in the loop, so the order of
        // the two fields makes no difference.
        if (name == "transfer-encoding") return std::nullopt;
        if (name != "content-length" || length) continue;
        // Nineteen digits are at most 9999999999999999999, which is below the 64-bit limit of
        // 18446744073709551615, so the sum below cannot overflow.
        if (field.value.empty() || field.value.size() > 19) continue;
        std::uint64_t value = 0;
        bool digits = true;
        for (const char c : field.value) {
            // One character that is not a digit spoils the whole value: "12a" leaves the length
            // unset rather than 12.
            if (c < '0' || c > '9') digits = false;
            else value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (digits) length = value;
    }
    return length;
}

// Hands the collected head to the reader. on_header calls it at the blank line that ends a final
// answer's head, and on_body calls it if body bytes come first.
void publish_head(Transfer& transfer) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    {
        const std::lock_guard lock(transfer.mutex);
        transfer.progress.head_ready = true;
        transfer.progress.status = status;
        // The length has to be taken before the next statement moves head_lines away.
        transfer.progress.content_length = stated_length(transfer.head_lines);
        transfer.progress.headers = std::move(transfer.head_lines);
    }
    // Called after the lock is released, so a reader that wakes at once does not have to wait for
    // the mutex.
    transfer.notify();
}

// The lock is dropped on return, because the callbacks may go on to call publish_head, which takes
// the same mutex itself.
bool head_published(Transfer& transfer) {
    const std::lock_guard lock(transfer.mutex);
    return transfer.progress.head_ready;
}

// Curl calls this with one header line at a time, which is not null-terminated. Returning anything
// but the full byte count would make curl fail the transfer, so even ignored lines report it.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Fields after the head are trailers, which are not part of the answer.
    if (head_published(transfer)) return bytes;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // A status line starts a new head, so the fields gathered for an earlier one are dropped.
    if (line.starts_with("HTTP/")) {
        transfer.head_lines.clear();
    } else if (!line.empty()) {
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            transfer.head_lines.push_back({std::string(trim_blanks(line.substr(0, colon))),
                                           std::string(trim_blanks(line.substr(colon + 1)))});
        } else if (!transfer.head_lines.empty()) {
            // A folded continuation line belongs to the field before it.
            transfer.head_lines.back().value += " " + std::string(trim_blanks(line));
        }
    } else {
        // The empty line ends a head. The status comes from curl, since the status line itself was
        // not kept.
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        // An interim answer (100 Continue) is followed by the real one.
        if (status < 200) transfer.head_lines.clear();
        else publish_head(transfer);
    }
    return bytes;
}

// Appends body bytes to the pending buffer that the reader empties, or pauses the transfer when
// too much is waiting there.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The status and fields must be published before the first body bytes, so the reader never
    // sees a body without its head.
    if (!head_published(transfer)) publish_head(transfer);
    {
        const std::lock_guard lock(transfer.mutex);
        // The limit is tested before appending, so the buffer can end above it: with 1048575 bytes
        // pending, the next piece is still taken whole.
        if (transfer.progress.pending.size() >= kPauseAtPendingBytes) {
            transfer.progress.paused = true;
            // Curl keeps the piece it offered and delivers it again once the transfer is resumed.
            // Appending it here as well would duplicate it.
            return CURL_WRITEFUNC_PAUSE;
        }
        transfer.progress.pending.append(data, bytes);
    }
    transfer.notify();
    return bytes;
}

// Accepts the whole IPv4 range that begins with 127. An IPv6 address is refused, its loopback
// included.
bool is_loopback(const curl_sockaddr& address) {
    if (address.family != AF_INET) return false;
    const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address.addr);
    return (ntohl(ipv4.sin_addr.s_addr) >> 24) == 127;
}

// Curl asks here for each socket it wants to connect. The check therefore sees the resolved
// address, whatever the host name was.
curl_socket_t open_socket(void* user, curlsocktype, curl_sockaddr* address) {
    const auto& transfer = *static_cast<const Transfer*>(user);
    if (transfer.loopback_only && !is_loopback(*address)) return CURL_SOCKET_BAD;
    // Close-on-exec keeps the connection from leaking into programs the process starts.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Curl runs this once it has set up the TLS context. The file's certificates join those already in
// the store, and a failed load ends the transfer. The store still belongs to the context, so it is
// not freed here.
CURLcode add_extra_ca(CURL*, void* ssl_context, void* user) {
    const auto& transfer = *static_cast<const Transfer*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
    if (!store || X509_STORE_load_file(store, transfer.extra_ca_file->c_str()) != 1) return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// A plain "Name:" would tell curl to leave the field out, which is why an empty value needs a form
// of its own.
std::string header_line(const HttpHeader& header) {
    // "Name;" is curl's way of sending a field with an empty value.
    if (header.value.empty()) return header.name + ";";
    return header.name + ": " + header.value;
}

// Only the stored names are lowered, so the caller must pass the name in lower case.
bool has_header(const HttpRequest& request, std::string_view name) {
    for (const HttpHeader& header : request.headers)
        if (ascii_lowercase(header.name) == name) return true;
    return false;
}

std::string pin_entry(const HostPin& pin) {
    std::string entry = pin.host + ":" + std::to_string(pin.port) + ":";
    for (std::size_t i = 0; i < pin.addresses.size(); ++i) {
        if (i) entry += ",";
        const std::string& address = pin.addresses[i];
        entry += address.find(':') != std::string::npos ? "[" + address + "]" : address;
    }
    return entry;
}

// Curl copies the line, so a temporary string will do. On failure the old list is left intact and
// still owned by the transfer, which frees it later.
Result<void> append_line(curl_slist*& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) return Error("curl_slist_append failed");
    list = grown;
    return {};
}

// May add lines to header_list, so it has to run before prepare_transfer hands that list to curl.
Result<void> set_method_and_body(Transfer& transfer, const HttpRequest& request) {
    CURL* easy = transfer.easy;
    if (request.method == "GET" && !request.body) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method != "POST") {
        // Replaces just the method word and leaves curl's handling as it is. A GET with a body
        // also comes here, since setting a body would otherwise turn it into a POST.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body) {
        // Curl keeps only a pointer to the post data. The copy lives in the transfer, so the
        // request may go away before the sending is done.
        transfer.body = *request.body;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data());
        // With the size stated, a body that contains zero bytes is sent whole instead of ending at
        // the first one.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
        // curl's own defaults for a body: a form type and waiting for 100 Continue.
        if (!has_header(request, "content-type")) TRY(append_line(transfer.header_list, "Content-Type:"));
        if (!has_header(request, "expect")) TRY(append_line(transfer.header_list, "Expect:"));
    } else if (request.method == "POST") {
        // No option has been set for a POST without a body so far, and the handle would send a
        // GET. An empty body of stated size zero makes it a POST.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    }
    return {};
}

Result<void> apply_test_seams(Transfer& transfer) {
    // As soon as one seam is set, open_socket refuses every address outside loopback.
    transfer.loopback_only = any_test_seam_set();
    for (const std::string& entry : test_connect_to_entries()) TRY(append_line(transfer.connect_to_list, entry));
    if (transfer.connect_to_list) curl_easy_setopt(transfer.easy, CURLOPT_CONNECT_TO, transfer.connect_to_list);
    // Kept in the transfer because add_extra_ca reads it later, while the connection is being
    // made.
    transfer.extra_ca_file = test_ca_file();
    if (transfer.extra_ca_file) {
        // A cached store would carry the extra anchor into later transfers.
        curl_easy_setopt(transfer.easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(transfer.easy, CURLOPT_SSL_CTX_FUNCTION, add_extra_ca);
        curl_easy_setopt(transfer.easy, CURLOPT_SSL_CTX_DATA, &transfer);
    }
    return {};
}

}  // namespace

Transfer::~Transfer() { release_handle(); }

// The handle goes first because it still points at the lists. Each pointer is set to null as it is
// freed, so the destructor can run this again after the transfer thread has done so.
void Transfer::release_handle() {
    if (easy) curl_easy_cleanup(std::exchange(easy, nullptr));
    curl_slist_free_all(std::exchange(header_list, nullptr));
    curl_slist_free_all(std::exchange(pin_list, nullptr));
    curl_slist_free_all(std::exchange(connect_to_list, nullptr));
}

Result<std::shared_ptr<Transfer>> prepare_transfer(const HttpRequest& request,
                                                   const boost::asio::any_io_executor& executor) {
    // Must come before curl_easy_init: creating the thread object runs curl's global
    // initialisation.
    ensure_transfer_thread();
    auto transfer = std::make_shared<Transfer>(executor);
    transfer->easy = curl_easy_init();
    if (!transfer->easy) return Error("curl_easy_init failed");
    CURL* easy = transfer->easy;
    // The callbacks get a raw pointer. It stays valid during the exchange because the transfer
    // thread holds a shared owner until the end.
    Transfer* self = transfer.get();
    // Curl copies string options such as this one, so the request need not outlive the call.
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, self->error_text);
    // Keeps curl from using signals for its time-outs, which would be unsound in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    // A redirect is delivered to the caller as an ordinary answer.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Every exchange gets its own connection, closed when it ends.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // Without this, a proxy's reply to CONNECT would reach on_header as if it were part of the
    // answer.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, open_socket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, self);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
    if (request.total_timeout.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
        // Kept for the transfer thread too, which turns it into a deadline when the transfer
        // starts.
        self->total_timeout = request.total_timeout;
    }
    if (request.low_speed_bytes_per_second > 0) {
        // The transfer fails when its speed stays below this rate for the whole window.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, request.low_speed_bytes_per_second);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.low_speed_window.count()));
    }
    if (!request.user_agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, request.user_agent.c_str());
    // An empty proxy turns off the environment's proxies as well.
    if (request.proxy == ProxyMode::none) curl_easy_setopt(easy, CURLOPT_PROXY, "");
    TRY(set_method_and_body(*self, request));
    for (const HttpHeader& header : request.headers) {
        // Never the value itself in the failure: it may be a credential.
        if (!is_valid_header_value(header.value))
            return Error("the value of header `" + header.name + "` holds a control character");
        TRY(append_line(self->header_list, header_line(header)));
    }
    if (self->header_list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, self->header_list);
    for (const HostPin& pin : request.pins) TRY(append_line(self->pin_list, pin_entry(pin)));
    if (self->pin_list) curl_easy_setopt(easy, CURLOPT_RESOLVE, self->pin_list);
    TRY(apply_test_seams(*self));
    // Nothing has been sent yet; the exchange begins when the transfer is passed to
    // start_transfer. On the earlier error returns the destructor frees whatever was already set
    // up.
    return transfer;
}

}  // namespace vantrel::net::detail
