// rx240ctl's command table run in this process: the arguments in, both outputs and the exit
// status out, as the program would give them. The locale is set for the run, as the program's
// environment would be. Commands that wait for signals (listen) are for the program only.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "support/ctl_run.h"

namespace rx::test {

// std::cout and std::cerr into strings until the end of the scope.
class CapturedOutput {
  public:
    CapturedOutput()
        : out_(std::cout.rdbuf(outText_.rdbuf())), err_(std::cerr.rdbuf(errText_.rdbuf())) {}
    ~CapturedOutput() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    std::string out() const { return outText_.str(); }
    std::string err() const { return errText_.str(); }

  private:
    std::ostringstream outText_, errText_;
    std::streambuf* out_;
    std::streambuf* err_;
};

// One environment variable set until the end of the scope, then as it was.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (old_)
            qputenv(name_, QByteArray::fromStdString(*old_));
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

inline CtlRun runCommandTable(const QStringList& args, const QString& locale = "C.UTF-8") {
    // The commands need a program object, as the program makes one; one serves every run.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "rx240ctl";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    std::vector<std::string> words;
    for (const QString& a : args) words.push_back(a.toStdString());
    const ScopedEnv language("LC_ALL", locale.toUtf8());
    CapturedOutput output;
    const rx::ctl::Exit exit = rx::ctl::run(words);
    std::cout.flush();
    std::cerr.flush();
    return {static_cast<int>(exit), QString::fromStdString(output.out()),
            QString::fromStdString(output.err())};
}

}  // namespace rx::test
