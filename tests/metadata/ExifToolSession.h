#pragma once

// One exiftool that stays open for the whole test program and runs each command it is given:
// a start of exiftool takes a fifth of a second, and tests that read hundreds of files under a
// sanitizer and a loaded machine came near their time limit.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class ExifToolSession {
public:
    static ExifToolSession& shared()
    {
        static ExifToolSession session;
        return session;
    }

    // What exiftool writes on its standard output for these arguments, as one command would.
    std::string run(const std::vector<std::string>& arguments)
    {
        std::lock_guard guard(m_lock);
        if (!m_commands || !m_answers)
            return {};
        for (const std::string& argument : arguments)
            std::fprintf(m_commands, "%s\n", argument.c_str());
        std::fprintf(m_commands, "-execute\n");
        std::fflush(m_commands);
        std::string text;
        char* line = nullptr;
        size_t capacity = 0;
        ssize_t length;
        while ((length = getline(&line, &capacity, m_answers)) >= 0) {
            std::string read(line, size_t(length));
            if (read == "{ready}\n")
                break;
            text += read;
        }
        std::free(line);
        return text;
    }

    ExifToolSession(const ExifToolSession&) = delete;
    ExifToolSession& operator=(const ExifToolSession&) = delete;

private:
    ExifToolSession()
    {
        int commands[2];
        int answers[2];
        if (pipe(commands) != 0)
            return;
        if (pipe(answers) != 0) {
            close(commands[0]);
            close(commands[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
        for (int end : { commands[0], commands[1], answers[0], answers[1] })
            posix_spawn_file_actions_addclose(&actions, end);
        char* argv[] = { const_cast<char*>("exiftool"), const_cast<char*>("-stay_open"), const_cast<char*>("True"),
            const_cast<char*>("-@"), const_cast<char*>("-"), nullptr };
        bool started = posix_spawnp(&m_pid, "exiftool", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(commands[0]);
        close(answers[1]);
        if (!started) {
            close(commands[1]);
            close(answers[0]);
            m_pid = -1;
            return;
        }
        // Children that the tests fork hold neither end.
        fcntl(commands[1], F_SETFD, FD_CLOEXEC);
        fcntl(answers[0], F_SETFD, FD_CLOEXEC);
        m_commands = fdopen(commands[1], "w");
        m_answers = fdopen(answers[0], "r");
    }
    ~ExifToolSession()
    {
        // A forked child that exits leaves the exiftool of its parent alone.
        if (getpid() != m_owner)
            return;
        if (m_commands) {
            std::fprintf(m_commands, "-stay_open\nFalse\n");
            std::fclose(m_commands);
        }
        if (m_answers)
            std::fclose(m_answers);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }

    std::mutex m_lock;
    pid_t m_owner { getpid() };
    pid_t m_pid { -1 };
    FILE* m_commands { nullptr };
    FILE* m_answers { nullptr };
};
