#pragma once
// Runs one asynchronous fetch and shows a spinner while it runs, an ErrorPanel
// with "Try again" when it fails, and the content built from the value when it
// succeeds.
//
//   auto* loader = new Loader(
//       [api = session->api()] { return api->get(u"/home"_s); },
//       [this](const JsonRef& data, Loader::Reload reload) {
//           return buildHome(asMap(data), reload);   // e.g. a PageBody with reload as onRefresh
//       },
//       this);
//
// `fetch` is any callable returning QCoro::Task<T>; `build` takes (const T&) or
// (const T&, Loader::Reload) and returns the content widget (the Loader takes
// ownership). An ApiException shows its message; any other failure shows
// "Something went wrong. Try again.".
//
// Only the newest fetch's outcome is shown: a reload started while an earlier
// fetch runs makes the earlier one's outcome be ignored, and a fetch still
// running when the Loader is destroyed never touches it.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <any>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace loader_detail {
// The value type a builder takes as its first argument.
template <typename F> struct FirstArg : FirstArg<decltype(&F::operator())> {};
template <typename C, typename R, typename A, typename... More> struct FirstArg<R (C::*)(A, More...) const> {
    using type = std::remove_cvref_t<A>;
};
template <typename C, typename R, typename A, typename... More> struct FirstArg<R (C::*)(A, More...)> {
    using type = std::remove_cvref_t<A>;
};
template <typename R, typename A, typename... More> struct FirstArg<R (*)(A, More...)> {
    using type = std::remove_cvref_t<A>;
};
} // namespace loader_detail

class Loader : public QWidget {
    Q_OBJECT
public:
    // Starts a new fetch (the spinner replaces the content at once) and completes,
    // never failing, when that fetch has finished. Safe to keep after the Loader
    // is gone: it then completes at once and does nothing.
    using Reload = std::function<QCoro::Task<>()>;

    enum class State { loading, failed, ready };
    Q_ENUM(State)

    // Fetches at once.
    template <typename Fetch, typename Build>
    Loader(Fetch fetch, Build build, QWidget* parent = nullptr)
        : QWidget(parent) {
        using T = typename std::invoke_result_t<Fetch&>::value_type;
        _init();
        setFetch(std::move(fetch));
        setBuild<T>(std::move(build));
        _start();
    }
    ~Loader() override;

    // Replaces the fetch used by the next reload; does not fetch now.
    template <typename Fetch> void setFetch(Fetch fetch) {
        using T = typename std::invoke_result_t<Fetch&>::value_type;
        fetch_ = [fetch = std::move(fetch)]() mutable { return _erase<T>(fetch()); };
    }

    // Replaces the builder and, when a value is on show, shows it through the new
    // builder without fetching again. T is the fetch's value type (deduced from a
    // builder whose first parameter is not `auto`).
    template <typename T, typename Build> void setBuild(Build build) {
        build_ = [build = std::move(build)](const std::any& value, Reload reload) -> QWidget* {
            const T& typed = std::any_cast<const T&>(value);
            if constexpr (std::is_invocable_v<Build&, const T&, Reload>)
                return build(typed, std::move(reload));
            else
                return build(typed);
        };
        if (state_ == State::ready)
            _showValue();
    }
    template <typename Build> void setBuild(Build build) {
        setBuild<typename loader_detail::FirstArg<Build>::type>(std::move(build));
    }

    QCoro::Task<> reload();
    // `reload` as a value to hand to a PageBody, a button or a child page.
    Reload reloader();

    State state() const { return state_; }
    QWidget* content() const { return content_; }   // the built page, the panel or the spinner
    QString errorMessage() const { return error_; } // "" unless failed

signals:
    void stateChanged(Loader::State state);

private:
    using AnyFetch = std::function<QCoro::Task<std::any>()>;
    using AnyBuild = std::function<QWidget*(const std::any&, Reload)>;

    template <typename T> static QCoro::Task<std::any> _erase(QCoro::Task<T> task) {
        co_return std::any(co_await std::move(task));
    }

    void _init();
    void _start();
    QCoro::Task<> _run(quint64 generation, QCoro::Task<std::any> fetching);
    void _show(QWidget* widget);
    void _showValue();
    void _showError(const QString& message, const QString& icon);

    AnyFetch fetch_;
    AnyBuild build_;
    std::any value_;
    State state_ = State::loading;
    QString error_;
    QWidget* content_ = nullptr;
    quint64 generation_ = 0;
};
