#pragma once

#include <boost/exception/exception.hpp>
#include <boost/throw_exception.hpp>

#include <QString>

#include <stdexcept>

namespace Vennor {

// Recoverable failure of the network framework; BOOST_THROW_EXCEPTION records
// where it was thrown.
class NonFatalError : public virtual boost::exception, public std::logic_error
{
public:
    explicit NonFatalError(const QString &message) : std::logic_error(message.toUtf8().toStdString()) {}
};

class AssertionError : public NonFatalError
{
public:
    using NonFatalError::NonFatalError;
};

} // namespace Vennor
