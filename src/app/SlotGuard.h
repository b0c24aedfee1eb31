#pragma once

#include "MessagePresenter.h"

#include <functional>
#include <utility>

namespace vidmora {

// Runs one event handler of a window. An error it raises ends that handler only: its
// message is shown in a box and the program goes on. Nothing may leave a Qt slot or
// event handler, which would end the program.
void run_guarded(MessagePresenter& presenter, const std::function<void()>& handler) noexcept;

// `handler` as a slot for connect() that runs under run_guarded; signal arguments are
// not passed on.
template <typename Handler> auto guarded(MessagePresenter& presenter, Handler handler) {
    return [&presenter, handler = std::move(handler)] { run_guarded(presenter, handler); };
}

} // namespace vidmora
