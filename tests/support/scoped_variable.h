#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace orvelle::testing {

// Sets or unsets one environment variable for the life of the object, and puts back what was
// there before, also when an assertion ends the test early.
class ScopedVariable {
public:
    explicit ScopedVariable(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name))
    {
    }
    ScopedVariable(const char* name, const QByteArray& value) : ScopedVariable(name) { set(value); }
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    void set(const QByteArray& value) const { qputenv(name_, value); }
    void unset() const { qunsetenv(name_); }

private:
    const char* name_;
    bool had_;
    QByteArray value_;
};

}  // namespace orvelle::testing
