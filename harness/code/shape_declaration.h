// The shapes of code a build declares: its "shapes" list in
// test/builds/<source>.json, read and held to the property table
// (shape_properties.h) so that a mistyped shape cannot pass unchecked.
//
// A shape is a JSON object: {"property": NAME, ...its arguments...}, and
// optionally "narrowed": {"<target>": "why that target's compiler cannot
// make this shape at all"}; on a narrowed target the shape is reported, not
// checked. A key "<target>" narrows the builds made by the target's own
// compiler (the primary build and the variants that reuse its compiler); a
// key "<variant>/<target>" narrows one build variant on one target (clang's
// build, say).
//
// A C++ function or data object may be named by its symbol or as the source
// names it (Disassembly::find, find_object): "CWnd::OnWndMsg",
// "CDimtextDlg::GetThisMessageMap()::_messageEntries"; a class's table is
// its data object "vtable for <class>".
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suite {

struct Shape {
  std::string property;
  nlohmann::json arguments;                    // the object without "property" and "narrowed"
  std::map<std::string, std::string> narrowed; // "<target>" or "<variant>/<target>" -> reason

  // "jump_table in main", "calls c1 -> c2", ...
  std::string describe() const;
};

// The shapes that one build declares; `build` is its object from the
// declaration's "builds" list, `variants` the build variants and `targets`
// the targets a narrowing may name. Throws on an unknown property, a missing or unknown argument, or a
// narrowing without a reason or for an unknown target or variant, so that a
// mistyped shape cannot pass unchecked.
std::vector<Shape> declared_shapes(const nlohmann::json& build, const std::vector<std::string>& variants = {},
                                   const std::vector<std::string>& targets = {});

}  // namespace suite
