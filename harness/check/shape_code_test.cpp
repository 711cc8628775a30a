/*
 * Compiles two small C++ programs with the cross compilers of five targets and checks that each
 * declared shape is found in, or missing from, the resulting code. A table row names a program,
 * compiler flags, targets, a shape in JSON and the expected result. The build cache turns the
 * first three into a disassembly that also carries the data's code addresses, and the test hands
 * it to check_shape with the parsed shape. The programs are compiled and read but not run, so an
 * x86_64 host can cover ARM and PowerPC code.
 */
#include "shape_code.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "binary_reader.h"
#include "isa_table.h"
#include "shape_check.h"
#include "subprocess.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// The targets whose C++ programs the suite builds: each target's C++
// compiler, its objdump and the instruction-set family its declaration
// chooses.
struct Toolchain {
  // The family is what isa_of_family takes, and it can differ from the target's name: i686 uses
  // i386 and armhf uses arm.
  std::string cxx, objdump, family;
};

const std::map<std::string, Toolchain>& toolchains() {
  static const std::map<std::string, Toolchain> all = {
      {"x86_64", {"x86_64-linux-gnu-g++", "x86_64-linux-gnu-objdump", "x86_64"}},
      {"i686", {"i686-linux-gnu-g++", "i686-linux-gnu-objdump", "i386"}},
      {"armhf", {"arm-linux-gnueabihf-g++", "arm-linux-gnueabihf-objdump", "arm"}},
      {"aarch64", {"aarch64-linux-gnu-g++", "aarch64-linux-gnu-objdump", "aarch64"}},
      {"ppc64el", {"powerpc64le-linux-gnu-g++", "powerpc64le-linux-gnu-objdump", "powerpc64le"}},
  };
  return all;
}

// A std::runtime_error from asking for the version counts as not installed; an exception of
// another type would pass through to the test.
bool installed(const std::string& compiler) {
  try {
    tool_output({compiler, "--version"});
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// The fixture programs. `painter`: a call through a reference, which the
// object's table decides; the same call on an object whose class the
// compiler sees, made directly; and a call through a plain function
// pointer. `window`: handlers reached through a constant table of member
// function pointers, as a message map holds them, one handler in another
// table, and (with -DPAINT_NOW) a handler also called directly.
const std::map<std::string, std::string>& sources() {
  // noipa keeps GCC from inlining these functions or using what it knows of their bodies, so the
  // calls under test survive -O2. The volatile hook must be loaded at each call, which stops it
  // becoming a direct call to twice. Painter's virtual destructor takes two table slots ahead of
  // paint, so paint's slot is at a nonzero offset: 16 bytes on a 64-bit target. Each map ends with
  // message 0, where dispatch's loop stops.
  static const std::map<std::string, std::string> all = {
      {"painter", R"(struct Painter {
  virtual ~Painter() {}
  virtual int paint(int x) const;
};
struct Fading : Painter {
  int paint(int x) const override;
};
__attribute__((noipa)) int Painter::paint(int x) const { return x + 1; }
__attribute__((noipa)) int Fading::paint(int x) const { return x * 2; }
__attribute__((noipa)) int draw(const Painter& p, int x) { return p.paint(x) + 1; }
__attribute__((noipa)) int draw_known(int x) { Fading f; return f.paint(x) + 1; }
static int twice(int x) { return 2 * x; }
int (*volatile hook)(int) = twice;
__attribute__((noipa)) int draw_hooked(int x) { return hook(x) + 1; }
int main(int argc, char**) {
  Fading f;
  Painter p;
  return draw(argc > 1 ? static_cast<const Painter&>(f) : p, argc) + draw_known(argc) + draw_hooked(argc);
})"},
      {"window", R"(struct Window;
typedef void (Window::*Handler)();
struct Entry { unsigned message; Handler handler; };
struct Window {
  int painted = 0;
  void on_paint();
  void on_size();
  void on_close();
  bool dispatch(unsigned message, const Entry* map);
};
__attribute__((noipa)) void Window::on_paint() { painted += 1; }
__attribute__((noipa)) void Window::on_size() { painted += 2; }
__attribute__((noipa)) void Window::on_close() { painted += 3; }
static const Entry message_map[] = {{15, &Window::on_paint}, {5, &Window::on_size}, {0, nullptr}};
static const Entry other_map[] = {{16, &Window::on_close}, {0, nullptr}};
__attribute__((noipa)) bool Window::dispatch(unsigned message, const Entry* map) {
  for (const Entry* e = map; e->message; ++e)
    if (e->message == message) { (this->*e->handler)(); return true; }
  return false;
}
#ifdef PAINT_NOW
__attribute__((noipa)) void paint_now(Window& w) { w.on_paint(); }
#endif
int main(int argc, char**) {
  Window w;
  w.dispatch(argc + 14, message_map);
  w.dispatch(argc + 15, other_map);
#ifdef PAINT_NOW
  paint_now(w);
#endif
  return w.painted;
})"},
  };
  return all;
}

// In a position independent program the code addresses held in data are settled by relocations at
// load time, so these builds depend on shape_code reading relocations. Both modes are spelled out
// so that a compiler's own default does not decide.
const std::vector<std::string> kPie = {"-O2", "-fPIE", "-pie"};
const std::vector<std::string> kFixed = {"-O2", "-fno-pie", "-no-pie"};
// Each name here and in a row's targets must be a key of toolchains(), since at() throws on an
// unknown one.
const std::vector<std::string> kAll = {"x86_64", "i686", "armhf", "aarch64", "ppc64el"};

struct Row {
  const char* about;
  const char* shape;
  const char* source;
  std::vector<std::string> flags;
  std::vector<std::string> targets;
  // False demands the status fails, not merely something other than holds.
  bool holds;
};

// Each property holding, on every target and, where the binary's data keeps
// the addresses as they are, loaded at a fixed address; and each fault it
// must catch.
const std::vector<Row>& rows() {
  // The failing rows change one thing from a holding one. For example, Painter's own table has
  // Painter::paint in the slot where Fading's has Fading::paint, and on_close is listed in
  // other_map but not in message_map.
  static const std::vector<Row> all = {
      {"a call through the reference's table",
       R"({"property": "virtual_call", "function": "draw", "class": "Fading", "method": "Fading::paint"})", "painter",
       kPie, kAll, true},
      {"... in a program loaded at a fixed address",
       R"({"property": "virtual_call", "function": "draw", "class": "Fading", "method": "Fading::paint"})", "painter",
       kFixed, {"i686", "armhf", "ppc64el"}, true},
      {"a direct call on an object of known class is no virtual call",
       R"({"property": "virtual_call", "function": "draw_known", "class": "Fading", "method": "Fading::paint"})",
       "painter", kPie, kAll, false},
      {"the slot holds another class's override",
       R"({"property": "virtual_call", "function": "draw", "class": "Painter", "method": "Fading::paint"})", "painter",
       kPie, kAll, false},
      {"a call through a plain function pointer goes through no table",
       R"({"property": "virtual_call", "function": "draw_hooked", "class": "Fading", "method": "Fading::paint"})",
       "painter", kPie, kAll, false},
      {"a handler reached through its map",
       R"({"property": "message_handler", "function": "Window::on_paint", "map": "message_map", "dispatcher": "Window::dispatch"})",
       "window", kPie, kAll, true},
      {"... in a program loaded at a fixed address",
       R"({"property": "message_handler", "function": "Window::on_paint", "map": "message_map", "dispatcher": "Window::dispatch"})",
       "window", kFixed, {"i686", "armhf", "ppc64el"}, true},
      {"a handler absent from the map",
       R"({"property": "message_handler", "function": "Window::on_close", "map": "message_map", "dispatcher": "Window::dispatch"})",
       "window", kPie, kAll, false},
      {"a handler also called directly",
       R"({"property": "message_handler", "function": "Window::on_paint", "map": "message_map", "dispatcher": "Window::dispatch"})",
       "window", {"-O2", "-fPIE", "-pie", "-DPAINT_NOW"}, {"x86_64", "armhf", "ppc64el"}, false},
      {"a dispatcher that calls through nothing",
       R"({"property": "message_handler", "function": "Window::on_paint", "map": "message_map", "dispatcher": "Window::on_size"})",
       "window", kPie, {"aarch64", "ppc64el"}, false},
  };
  return all;
}

// Owns a temporary directory for sources and binaries, removed with the object. References
// returned by code() stay valid while it lives, because a std::map does not move its entries on
// insertion.
class Builds {
 public:
  Builds() : dir_(fs::temp_directory_path() / ("dispatch-fixture-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~Builds() { fs::remove_all(dir_); }

  // The fixture built for the target with the flags, read as the shape
  // checks read a staged binary; each build made once.
  const Disassembly& code(const std::string& source, const std::vector<std::string>& flags, const std::string& target) {
    // The flags are joined in order, giving for instance painter-x86_64-O2-fPIE-pie, so rows that
    // agree on program, target and flags share one build.
    std::string key = source + "-" + target;
    for (const auto& f : flags) key += f;
    if (auto it = built_.find(key); it != built_.end()) return it->second;
    const Toolchain& tc = toolchains().at(target);
    fs::path src = dir_ / (source + ".cpp");
    // The source is shared by all targets and flags. The unnamed stream closes at the end of this
    // statement, so the text is on disk before the compiler opens it.
    if (!fs::exists(src)) std::ofstream(src) << sources().at(source) << "\n";
    // Binaries are numbered by the builds already cached: 0, then 1, and so on.
    fs::path bin = dir_ / std::to_string(built_.size());
    std::vector<std::string> cmd = {tc.cxx};
    cmd.insert(cmd.end(), flags.begin(), flags.end());
    cmd.insert(cmd.end(), {"-o", bin.string(), src.string()});
    tool_output(cmd);
    // The right side is evaluated before the map entry is created, so an exception while reading
    // the binary leaves no empty disassembly cached under the key.
    return built_[key] = shape_code(bin, read_disassembly(tc.objdump, bin), read_binary(bin, tc.objdump));
  }

 private:
  fs::path dir_;
  std::map<std::string, Disassembly> built_;
};

TEST(DispatchShapes, CompiledFixturesHoldOrFail) {
  std::vector<std::string> missing;
  for (const auto& [target, tc] : toolchains())
    if (!installed(tc.cxx)) missing.push_back(tc.cxx);
  // One missing compiler skips the whole test, before any directory is made.
  if (!missing.empty())
    GTEST_SKIP() << missing.front() << " is not installed: ./suite build installs the cross compilers";
  Builds builds;
  for (const auto& row : rows()) {
    // declared_shapes reads a build's declaration, so the row's single shape is wrapped in a
    // "shapes" array and taken back as element 0.
    nlohmann::json build = {{"shapes", nlohmann::json::array({nlohmann::json::parse(row.shape)})}};
    const Shape shape = declared_shapes(build).at(0);
    for (const auto& target : row.targets) {
      const Disassembly& code = builds.code(row.source, row.flags, target);
      // Zero would mean the data's code addresses were not read, and a fails verdict could then
      // come from that instead of from the code, so the test stops here.
      ASSERT_GT(code.pointer_bytes, 0u) << target;
      ShapeVerdict v = check_shape(shape, code, isa_of_family(toolchains().at(target).family), {target});
      auto wanted = row.holds ? ShapeVerdict::Status::holds : ShapeVerdict::Status::fails;
      EXPECT_EQ(v.status, wanted) << row.about << " on " << target << ": " << v.detail;
      EXPECT_FALSE(v.detail.empty()) << row.about << " on " << target << ": the verdict must say what it found";
    }
  }
}

}  // namespace
}  // namespace suite
