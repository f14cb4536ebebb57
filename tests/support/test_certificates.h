#pragma once
// A throw-away certificate authority and one server certificate for the
// named hosts (and 127.0.0.1), made with OpenSSL when a test starts: nothing
// of it is ever written into the source tree.

#include <string>
#include <vector>

namespace vantrel::testing {

struct TestCertificates {
    std::string ca_pem;           // the authority's certificate, to trust
    std::string server_cert_pem;  // signed by the authority
    std::string server_key_pem;
};

TestCertificates make_test_certificates(const std::vector<std::string>& hosts);

}  // namespace vantrel::testing
