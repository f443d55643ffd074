// tavrolin-cli's backup commands run as processes on a virtual PC: a backup
// of named devices, the table of backups, a restore, a deletion, the
// refusals, and Ctrl-C stopping a backup after asking.
#include <errno.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "tests/support/temp_machine.h"
#include "tests/tools/tool_run.h"

// The test's own environment, copied into each child's environment.
extern char** environ;

namespace tav::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The default backup folder, which the tests expect in outputs and prompts.
constexpr const char* kBackupFolder = "C:\\Users\\Alex\\Documents\\Tavrolin\\Backup\\";

class BackupCommandsTest : public ::testing::Test {
 protected:
  // Each call is a separate process against the same pc_, so what one command stores, such as a
  // backup, is there for the next.
  ToolResult Cli(const std::vector<std::string>& args) {
    return RunProgram("tavrolin-cli", args, OnMachine(pc_.root()));
  }
  TempMachine pc_;
};

TEST_F(BackupCommandsTest, BackupListRestoreAndDeleteOfNamedDevices) {
  // One device is named by its name and the other by its device id, which the output then shows as
  // System speaker.
  ToolResult r = Cli(
      {"backup", "--no-pause", "--name", "Two drivers", "PCI bus", "ACPI\\PNP0800\\4&1d401fb5&0"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("Total drivers selected for backup: 2\n"));
  EXPECT_THAT(r.out, HasSubstr("  Complete  PCI bus  (06-21-2006)\n"));
  EXPECT_THAT(r.out, HasSubstr("  Complete  System speaker  (06-21-2006)\n"));
  EXPECT_THAT(r.out, HasSubstr("Driver backup successfully completed!\n  Backup name: Two drivers\n"
                               "  Backup saved to: " +
                               std::string(kBackupFolder) + "\n  Backup type: Files\n"));
  EXPECT_TRUE(platform::FileExists(std::string(kBackupFolder) + "Two drivers\\PCI bus\\Enum.reg"));

  r = Cli({"backups"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Backup       Driver          Date"));
  EXPECT_THAT(r.out, HasSubstr("Two drivers  System speaker  "));
  EXPECT_THAT(r.out, HasSubstr("Folder  yes\n"));

  // The backup is named in lower case and is still found. Without --yes the question gets No, and
  // the command exits 1.
  r = Cli({"restore", "two drivers", "--all", "--no-pause"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("Are you sure to wish you restore the driver(s)? No (no one to "
                               "answer; --yes answers Yes)"));
  // --yes answers the question, and the answer is echoed.
  r = Cli({"restore", "two drivers", "PCI bus", "--yes", "--no-pause"});
  EXPECT_THAT(r.out, HasSubstr("Yes (--yes)"));
  EXPECT_THAT(r.out, HasSubstr("driver(s) was successfully restored!"));

  r = Cli({"delete-backups", "Two drivers", "--yes"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("1 backup(s) was successfully removed!"));
  EXPECT_FALSE(platform::DirectoryExists(std::string(kBackupFolder) + "Two drivers"));
}

TEST_F(BackupCommandsTest, RefusalsSayWhy) {
  // A name holding a slash is refused with exit code 1.
  ToolResult r = Cli({"backup", "--name", "a/b", "PCI bus"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("Please specify valid name of backup!"));
  r = Cli({"backup", "No such device"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("no device \"No such device\""));
  r = Cli({"restore", "Nothing", "--all"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("no backup \"Nothing\""));
  // Contradicting answers and a backup with no devices are usage errors, with exit code 2.
  r = Cli({"backup", "--yes", "--no", "--all"});
  EXPECT_EQ(r.exit_code, 2);
  r = Cli({"backup"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.out, HasSubstr("Name the devices to back up"));
}

// A live tavrolin-cli whose output the test reads line by line.
class LiveCli {
 public:
  LiveCli(const std::string& machine, const std::vector<std::string>& args) {
    int fds[2];
    // One pipe collects both stdout and stderr, so output() holds both streams together.
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // Standard input reads from /dev/null and so yields nothing.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The child closes its copy of the read end.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> command = {ToolsFolder() + "/tavrolin-cli"};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : command)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"TAVROLIN_MACHINE=" + machine};
    for (char** e = environ; *e; ++e) {
      // rfind at position 0 is a prefix test: any inherited TAVROLIN_MACHINE is dropped in favour
      // of the one given.
      if (std::string_view(*e).rfind("TAVROLIN_MACHINE=", 0) != 0)
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent's write end is closed, reading reaches end of file when the child and its
    // copies of the pipe are gone.
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~LiveCli() {
    if (out_)
      fclose(out_);
  }
  // Reads lines until one holds the text (true) or the output ends (false).
  bool ReadUntil(const std::string& text) {
    char* line = nullptr;
    size_t size = 0;
    bool found = false;
    // getline reuses and grows the one buffer; the matching line is kept in output_ too.
    while (!found && getline(&line, &size, out_) >= 0) {
      output_ += line;
      found = std::string(line).find(text) != std::string::npos;
    }
    free(line);
    return found;
  }
  // Sends SIGINT, as a terminal's Ctrl-C would.
  void Interrupt() { kill(pid_, SIGINT); }
  int Wait() {
    // The text \x01 is never expected in the output, so this reads to end of file.
    ReadUntil("\x01");  // the rest of the output
    int status = 0;
    waitpid(pid_, &status, 0);
    // A child ended by a signal gives -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  std::string output_;
};

TEST_F(BackupCommandsTest, CtrlCAsksAsCancelDoesAndStopsTheBackup) {
  LiveCli cli(pc_.root(), {"backup", "--all", "--no-pause", "--name", "Stopped"});
  // Interrupting only after the first completed driver makes sure the backup is under way.
  ASSERT_TRUE(cli.ReadUntil("  Complete  ")) << cli.output();
  cli.Interrupt();
  // 130 is the exit code expected after the user stops the backup with Ctrl-C.
  EXPECT_EQ(cli.Wait(), 130) << cli.output();
  EXPECT_THAT(cli.output(), HasSubstr("Are you sure you wish to stop backup? Yes (Ctrl-C)\n"));
  EXPECT_THAT(cli.output(), HasSubstr("Driver backup was cancelled by user!"));
  EXPECT_THAT(cli.output(), Not(HasSubstr("successfully completed")));
}

// tavrolin-cli on a terminal of its own (a pseudo terminal), whose questions
// the test answers as a user would type.
class TerminalCli {
 public:
  TerminalCli(const std::string& machine, const std::vector<std::string>& args) {
    // Everything the child needs is made before the fork: the test runs
    // threads, and the child may only exec.
    std::vector<std::string> command = {ToolsFolder() + "/tavrolin-cli"};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<std::string> env = {"TAVROLIN_MACHINE=" + machine};
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).rfind("TAVROLIN_MACHINE=", 0) != 0)
        env.emplace_back(*e);
    }
    std::vector<char*> argv, envp;
    for (std::string& a : command)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    // forkpty makes the pseudo terminal the child's controlling terminal and standard streams;
    // master_ is the parent's side.
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      execve(argv[0], argv.data(), envp.data());
      // Reached only if execve fails; _exit skips the flushing and atexit work inherited from the
      // parent.
      _exit(127);
    }
    EXPECT_GT(pid_, 0);
  }
  ~TerminalCli() {
    // A program still asking ends with its terminal.
    if (master_ >= 0)
      close(master_);
    // Reaps the child unless Wait already did.
    if (pid_ > 0)
      waitpid(pid_, nullptr, 0);
  }
  // Reads until the output holds the text (true) or ends (false).
  bool ReadUntil(const std::string& text) {
    char buffer[4096];
    // The search starts at searched_, so a prompt repeated after its last match, such as [y/n],
    // needs a new occurrence.
    while (output_.find(text, searched_) == std::string::npos) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        return false;  // EIO: the program ended and closed the terminal
      output_.append(buffer, static_cast<size_t>(got));
    }
    // Moves past the match: after finding the six-character "[y/n] " at 100, searched_ becomes
    // 106.
    searched_ = output_.find(text, searched_) + text.size();
    return true;
  }
  void Type(const std::string& line) {
    const std::string typed = line + "\n";
    // The newline ends the line as Enter would on the terminal.
    EXPECT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  int Wait() {
    ReadUntil("\x01");  // the rest of the output
    int status = 0;
    waitpid(pid_, &status, 0);
    // Cleared so the destructor does not wait for the child a second time.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  size_t searched_ = 0;
};

TEST_F(BackupCommandsTest, OnATerminalTheFolderAndTheQuestionsAreAsked) {
  TerminalCli backup(pc_.root(),
                     {"backup", "--no-pause", "--choose-folder", "--name", "Asked", "PCI bus"});
  // The folder question shows the current backup folder as its default.
  ASSERT_TRUE(backup.ReadUntil("Choose folder [" + std::string(kBackupFolder) + "]: "))
      << backup.output();
  backup.Type("C:\\Saved drivers");
  EXPECT_EQ(backup.Wait(), 0) << backup.output();
  EXPECT_THAT(backup.output(), HasSubstr("Backup saved to: C:\\Saved drivers\\"));
  EXPECT_TRUE(platform::FileExists("C:\\Saved drivers\\Asked\\PCI bus\\Enum.reg"));
  // The chosen folder is the program's backup folder from now on.
  platform::RegistryKey settings;
  ASSERT_EQ(settings.Open(platform::RegRoot::kCurrentUser, "SOFTWARE\\Tavrolin",
                          platform::RegAccess::kRead),
            0);
  platform::RegValue value;
  ASSERT_EQ(settings.QueryValue("BackupPath", &value), 0);
  // The folder is stored with a trailing backslash, as the expected value shows.
  EXPECT_EQ(value.AsString(), "C:\\Saved drivers\\");

  // A question waits for y or n; other answers ask again.
  TerminalCli restore(pc_.root(), {"restore", "Asked", "--all", "--no-pause"});
  ASSERT_TRUE(restore.ReadUntil("Are you sure to wish you restore the driver(s)? "))
      << restore.output();
  ASSERT_TRUE(restore.ReadUntil("[y/n] "));
  // The next ReadUntil succeeds only on a second [y/n] prompt printed after this answer.
  restore.Type("maybe");
  ASSERT_TRUE(restore.ReadUntil("[y/n] ")) << restore.output();
  restore.Type("y");
  ASSERT_TRUE(restore.ReadUntil("1 driver(s) was successfully restored!")) << restore.output();
  // After restoring, the command asks about rebooting; answering n lets it exit 0.
  ASSERT_TRUE(restore.ReadUntil("Would you like to reboot your PC now? "));
  ASSERT_TRUE(restore.ReadUntil("[y/n] "));
  restore.Type("n");
  EXPECT_EQ(restore.Wait(), 0) << restore.output();
}

}  // namespace
}  // namespace tav::testing
