#pragma once
// Waiting for a task in a test. QCoro 0.8's own waitFor never returns when the
// task throws; these pass the task's exception on to the test instead.
//
//   const JsonRef data = TestWait::result(api.get(u"/home"_s));
//   TestWait::done(session.signOut());
//   std::optional<ApiException> error = TestWait::failure(api.get(u"/x"_s));  // nullopt on success

#include "api/api_exception.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace TestWait {

namespace detail {

template <typename T> struct State {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    QEventLoop* loop = nullptr; // null once the waiting gave up
};

template <typename T> QCoro::Task<> _run(QCoro::Task<T> task, std::shared_ptr<State<T>> state) {
    try {
        state->value.emplace(co_await task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    if (state->loop)
        state->loop->quit();
}

struct Unit {};

template <typename T> QCoro::Task<Unit> _asUnit(QCoro::Task<T> task) {
    co_await task;
    co_return Unit{};
}

} // namespace detail

// Runs the event loop until `task` finishes (at most `limit`) and gives its
// result; its exception is thrown again here.
template <typename T>
T result(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    if constexpr (std::is_void_v<T>) {
        result(detail::_asUnit(std::move(task)), limit);
    } else {
        QEventLoop loop;
        auto state = std::make_shared<detail::State<T>>();
        state->loop = &loop;
        detail::_run<T>(std::move(task), state);
        if (!state->finished) {
            QTimer::singleShot(limit, &loop, [&loop] { loop.exit(1); });
            loop.exec();
        }
        state->loop = nullptr;
        if (state->error)
            std::rethrow_exception(state->error);
        if (!state->finished)
            throw std::runtime_error("the task did not finish in time");
        return std::move(*state->value);
    }
}

template <typename T> void done(QCoro::Task<T> task) {
    result(std::move(task));
}

// The ApiException the task ended with, or nullopt when it succeeded.
template <typename T> std::optional<ApiException> failure(QCoro::Task<T> task) {
    try {
        result(std::move(task));
    } catch (const ApiException& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace TestWait
