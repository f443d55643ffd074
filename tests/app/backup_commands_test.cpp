// tavrolin-cli's backup commands run as processes on a virtual PC: a backup
// of named devices, the table of backups, a restore, a deletion, the
// refusals, and Ctrl-C stopping a backup after asking.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_system.h"
#include "tests/support/temp_machine.h"
#include "tests/tools/tool_run.h"

extern char** environ;

namespace tav::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kBackupFolder = "C:\\Users\\Alex\\Documents\\Tavrolin\\Backup\\";

class BackupCommandsTest : public ::testing::Test {
 protected:
  ToolResult Cli(const std::vector<std::string>& args) {
    return RunProgram("tavrolin-cli", args, OnMachine(pc_.root()));
  }
  TempMachine pc_;
};

TEST_F(BackupCommandsTest, BackupListRestoreAndDeleteOfNamedDevices) {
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

  r = Cli({"restore", "two drivers", "--all", "--no-pause"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("Are you sure to wish you restore the driver(s)? No (no one to "
                               "answer; --yes answers Yes)"));
  r = Cli({"restore", "two drivers", "PCI bus", "--yes", "--no-pause"});
  EXPECT_THAT(r.out, HasSubstr("Yes (--yes)"));
  EXPECT_THAT(r.out, HasSubstr("driver(s) was successfully restored!"));

  r = Cli({"delete-backups", "Two drivers", "--yes"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("1 backup(s) was successfully removed!"));
  EXPECT_FALSE(platform::DirectoryExists(std::string(kBackupFolder) + "Two drivers"));
}

TEST_F(BackupCommandsTest, RefusalsSayWhy) {
  ToolResult r = Cli({"backup", "--name", "a/b", "PCI bus"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("Please specify valid name of backup!"));
  r = Cli({"backup", "No such device"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("no device \"No such device\""));
  r = Cli({"restore", "Nothing", "--all"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("no backup \"Nothing\""));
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
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> command = {ToolsFolder() + "/tavrolin-cli"};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : command)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"TAVROLIN_MACHINE=" + machine};
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).rfind("TAVROLIN_MACHINE=", 0) != 0)
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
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
    while (!found && getline(&line, &size, out_) >= 0) {
      output_ += line;
      found = std::string(line).find(text) != std::string::npos;
    }
    free(line);
    return found;
  }
  void Interrupt() { kill(pid_, SIGINT); }
  int Wait() {
    ReadUntil("\x01");  // the rest of the output
    int status = 0;
    waitpid(pid_, &status, 0);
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
  ASSERT_TRUE(cli.ReadUntil("  Complete  ")) << cli.output();
  cli.Interrupt();
  EXPECT_EQ(cli.Wait(), 130) << cli.output();
  EXPECT_THAT(cli.output(), HasSubstr("Are you sure you wish to stop backup? Yes (Ctrl-C)\n"));
  EXPECT_THAT(cli.output(), HasSubstr("Driver backup was cancelled by user!"));
  EXPECT_THAT(cli.output(), Not(HasSubstr("successfully completed")));
}

}  // namespace
}  // namespace tav::testing
