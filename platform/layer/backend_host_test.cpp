// The backend host: a backend with a trace sink receives the call trace for
// as long as it is the current backend, and not a line after.
#include "layer/backend_host.h"

#include "backend/image_backend.h"
#include "layer/api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BackendHost, ATracingBackendReceivesTheCallsWhileItIsCurrent) {
  const std::string path = ::testing::TempDir() + "host_trace_" + std::to_string(getpid()) + ".txt";
  auto traced = std::make_unique<backend::ImageBackend>(backend::ImageBackend::Output::Trace, path);
  ASSERT_TRUE(traced->ok());
  ASSERT_NE(traced->trace_sink(), nullptr);
  layer::use_backend(std::move(traced));
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  DeleteObject(brush);
  // Replaced by a backend without a sink: the trace stops.
  layer::use_backend(std::make_unique<backend::ImageBackend>(backend::ImageBackend::Output::None, ""));
  DeleteObject(CreateSolidBrush(RGB(4, 5, 6)));
  layer::use_backend(nullptr);
  const std::string trace = read(path);
  std::remove(path.c_str());
  EXPECT_NE(trace.find("CreateSolidBrush(0x00030201) = HBRUSH:0x"), std::string::npos) << trace;
  EXPECT_NE(trace.find("DeleteObject(HBRUSH:0x"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("0x00060504"), std::string::npos) << trace;
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
}

TEST(BackendHost, BackendsWithoutAnOutputKeepNoTrace) {
  EXPECT_EQ(backend::ImageBackend(backend::ImageBackend::Output::None, "").trace_sink(), nullptr);
  const std::string png = ::testing::TempDir() + "host_picture_" + std::to_string(getpid()) + ".png";
  EXPECT_EQ(backend::ImageBackend(backend::ImageBackend::Output::Png, png).trace_sink(), nullptr);
  std::remove(png.c_str());
}

}  // namespace
