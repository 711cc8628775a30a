// Paint time of the dialog, per paint, offscreen: each iteration invalidates
// the client area and has the dialog paint it through its message map, as
// a window system's exposure would.
#include "dimtextDlg.h"

#include "backend/image_backend.h"
#include "layer/backend_host.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DimtextPaint(benchmark::State& state) {
  layer::use_backend(std::make_unique<backend::ImageBackend>(backend::ImageBackend::Output::None, ""));
  {
    CDimtextDlg dlg;
    if (!dlg.Create(IDD_DIMTEXT_DIALOG)) {
      state.SkipWithError("the dialog cannot be created");
      return;
    }
    dlg.UpdateWindow();  // fonts realised once, as after the first paint
    for (auto _ : state) {
      dlg.Invalidate();
      dlg.UpdateWindow();
    }
    state.SetItemsProcessed(state.iterations());
    dlg.DestroyWindow();
  }
  layer::use_backend(nullptr);
}
BENCHMARK(BM_DimtextPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
