#pragma once
// Awaiting on behalf of a widget. A coroutine of a page goes on after a wait only
// while the page is still there; whileShown folds that check into the awaited
// result, so one test after the co_await covers "cancelled" and "gone" alike:
//
//   const std::optional<QString> pin = co_await whileShown(this, askSecret(this, ask));
//   if (!pin)
//       co_return; // cancelled, or the page has gone meanwhile
//
//   const bool sure = co_await whileShown(this, confirm(this, std::move(text)));   // false when gone
//   const bool shown = co_await whileShown(this, openAbsencePage(this, session_, id));
//
// What the awaited task gives becomes:
//   void -> bool (whether the widget is still there), bool -> bool (false when gone),
//   std::optional<U> -> std::optional<U> (nullopt when gone), any other T -> std::optional<T>.
// Failures of the task reach the caller as before, whether or not the widget is there.
//
// Where nothing but one step follows the wait, QCoro::connect with the widget as
// context says it in one line and keeps no coroutine of the widget alive:
//
//   QCoro::connect(openAbsencePage(this, session_, id), this, [this] { loader_->reload(); });

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <type_traits>

namespace WhileShown {
template <typename T> struct Result {
    using type = std::optional<T>;
    static type gone() { return std::nullopt; }
    static type of(T&& value) { return type(std::move(value)); }
};
template <typename U> struct Result<std::optional<U>> {
    using type = std::optional<U>;
    static type gone() { return std::nullopt; }
    static type of(std::optional<U>&& value) { return std::move(value); }
};
template <> struct Result<bool> {
    using type = bool;
    static type gone() { return false; }
    static type of(bool value) { return value; }
};
} // namespace WhileShown

template <typename T>
requires(!std::is_void_v<T>) QCoro::Task<typename WhileShown::Result<T>::type> whileShown(
    QPointer<const QObject> widget, QCoro::Task<T> task) {
    T value = co_await std::move(task);
    if (!widget)
        co_return WhileShown::Result<T>::gone();
    co_return WhileShown::Result<T>::of(std::move(value));
}

inline QCoro::Task<bool> whileShown(QPointer<const QObject> widget, QCoro::Task<> task) {
    co_await std::move(task);
    co_return !widget.isNull();
}
