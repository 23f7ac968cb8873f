// The featured-movie component. It does nothing: it is how the host finds the file that carries the movie.
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::featured {
namespace {

bool MarquelleSupportsSelector(void*, int16_t selector);

constexpr auto kSelectors = MakeSelectorTable(Serve<NoOpHandler>(kOpen),   //
                                              Serve<NoOpHandler>(kClose),  //
                                              Serve<MarquelleSupportsSelector>(kSupportsSelector),
                                              Serve<ComponentVersion10001>(kVersion));

bool MarquelleSupportsSelector(void*, int16_t selector) { return Supports(kSelectors, selector); }

}  // namespace

FERROLINK_EXPORT Slot MarquelleComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage);
}

}  // namespace ferrolink::featured
