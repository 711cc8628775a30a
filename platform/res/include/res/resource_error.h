// The error raised by the resource reader for malformed input.
#ifndef RES_RESOURCE_ERROR_H
#define RES_RESOURCE_ERROR_H

#include <stdexcept>
#include <string>

namespace res {

class ResourceError : public std::runtime_error {
 public:
  explicit ResourceError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace res

#endif
