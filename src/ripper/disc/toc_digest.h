// The digest both disc identifiers of the databases are made of: SHA-1 over a text of the table
// of contents, in base64 with '.', '_' and '-' for the '+', '/' and '=' that URLs and file names
// cannot carry (28 characters).
#pragma once

#include <string>
#include <string_view>

namespace pelorin::ripper {

std::string TocDigest(std::string_view text);

}  // namespace pelorin::ripper
