#pragma once
// A form made as a widget the caller owns, for tables of forms built by factories.
#include <QWidget>

#include <memory>
#include <utility>

template <class F, class... A>
std::unique_ptr<QWidget> madeForm(A &&...args)
{
    return std::make_unique<F>(std::forward<A>(args)...);
}
