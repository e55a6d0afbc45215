#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/prefs/sqlite_pref_store.hpp"
#include "test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/unprivileged.hpp"

namespace {

using engine::LogLevel;
using engine::SqlitePrefStore;

using test::damagedFiles;
using test::readFile;

// A second connection to the database, as another process would have.
class RawConnection {
  public:
    explicit RawConnection(const std::filesystem::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    }
    ~RawConnection() { sqlite3_close(db_); }
    int exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // The first column of the first row as text, or "(none)".
    std::string text(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string result = "(none)";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            result = value != nullptr ? value : "";
        }
        sqlite3_finalize(statement);
        return result;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Counts the syncs SQLite asks of the files it opens while the object lives: the default file
// system with every file's sync counted.
class SyncCounter {
  public:
    SyncCounter() : base_(sqlite3_vfs_find(nullptr)), vfs_(*base_) {
        vfs_.zName = "sync-counter";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &SyncCounter::open;
        methods_ = {};
        methods_.iVersion = 3;
        methods_.xClose = [](sqlite3_file* f) {
            const int code = real(f)->pMethods->xClose(real(f));
            f->pMethods = nullptr;
            return code;
        };
        methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return real(f)->pMethods->xTruncate(real(f), n);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) {
            ++reinterpret_cast<File*>(f)->owner->syncs_;
            return real(f)->pMethods->xSync(real(f), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return real(f)->pMethods->xFileSize(real(f), n);
        };
        methods_.xLock = [](sqlite3_file* f, int l) {
            return real(f)->pMethods->xLock(real(f), l);
        };
        methods_.xUnlock = [](sqlite3_file* f, int l) {
            return real(f)->pMethods->xUnlock(real(f), l);
        };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return real(f)->pMethods->xCheckReservedLock(real(f), r);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        methods_.xSectorSize = [](sqlite3_file* f) {
            return real(f)->pMethods->xSectorSize(real(f));
        };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        methods_.xShmMap = [](sqlite3_file* f, int i, int size, int extend, void volatile** p) {
            return real(f)->pMethods->xShmMap(real(f), i, size, extend, p);
        };
        methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int drop) {
            return real(f)->pMethods->xShmUnmap(real(f), drop);
        };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
        EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
    }
    ~SyncCounter() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    SyncCounter(const SyncCounter&) = delete;
    SyncCounter& operator=(const SyncCounter&) = delete;

    int syncs() const { return syncs_; }

  private:
    struct File {
        sqlite3_file base;
        SyncCounter* owner;
    };
    // The real file object lies right after ours.
    static sqlite3_file* real(sqlite3_file* f) {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
    }
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out) {
        auto* self = static_cast<SyncCounter*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->owner = self;
        const int code = self->base_->xOpen(self->base_, name, real(f), flags, out);
        if (real(f)->pMethods != nullptr) {
            // Our methods stand for the real ones; the shared-memory ones only where it has them.
            self->methods_.iVersion = real(f)->pMethods->iVersion;
            file->base.pMethods = &self->methods_;
        }
        return code;
    }

    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
    sqlite3_io_methods methods_;
    int syncs_ = 0;
};

// The early saves of a start (a guide flag, the music last played) cost no wait for the disk,
// on a first start as on a later one, yet each saved value is in the file at once, for another
// process or a later start after a crash of this one.
TEST(SqlitePrefStore, SavesWithoutWaitingForTheDiskAndKeepsEveryValue) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / SqlitePrefStore::kFileName;
    SyncCounter counter;
    for (const int start : {1, 2}) {
        SqlitePrefStore store(dir.path());
        ASSERT_TRUE(store.persistent());
        const int afterOpen = counter.syncs();
        store.setInt("FirstGuideShown", start);
        ASSERT_TRUE(store.save());
        store.setString("LastPlayBgm", "menu" + std::to_string(start));
        ASSERT_TRUE(store.save());
        EXPECT_EQ(counter.syncs(), afterOpen) << "start " << start;

        // Read while the store is still open, its log not yet copied back.
        RawConnection other(file);
        EXPECT_EQ(other.text("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'FirstGuideShown'"),
                  std::to_string(start));
        EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'LastPlayBgm'"),
                  "menu" + std::to_string(start));
    }
}

// A file of the builds that committed through a rollback journal is read as it is and switched
// to the log; what the store writes then reads back in a plain connection after it closes.
TEST(SqlitePrefStore, TakesOverAFileWithARollbackJournal) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / SqlitePrefStore::kFileName;
    {
        RawConnection old(file);
        ASSERT_EQ(old.exec("PRAGMA journal_mode = DELETE;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                           "WITHOUT ROWID; PRAGMA user_version = 1;"
                           "INSERT INTO prefs VALUES('Easy', 700), ('name', '컬러볼')"),
                  SQLITE_OK);
    }
    {
        SqlitePrefStore store(dir.path());
        EXPECT_EQ(store.getInt("Easy"), 700);
        EXPECT_EQ(store.getString("name"), "컬러볼");
        store.setInt("Easy", 800);
        ASSERT_TRUE(store.save());
    }
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
    RawConnection later(file);
    EXPECT_EQ(later.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(later.text("SELECT value FROM prefs WHERE key = 'Easy'"), "800");
    EXPECT_EQ(later.text("SELECT value FROM prefs WHERE key = 'name'"), "컬러볼");
}

// Three sets of changes go to the file: the first save, a second one with a removal and an
// overwrite, and what the destructor writes. So "unsaved" survives too, although save() is not
// called after it is set.
TEST(SqlitePrefStore, ValuesSurviveReopeningOnlyAfterSave) {
    test::TempDir dir;
    {
        SqlitePrefStore store(dir.path());
        ASSERT_TRUE(store.persistent());
        store.setInt("Easy", 1234);
        store.setInt("negative", INT32_MIN);
        store.setFloat("volume", 0.75f);
        store.setString("name", "컬러볼 \"quoted\" 'x'; DROP TABLE prefs; --");
        store.setString("empty", "");
        store.setString("gone", "soon");
        EXPECT_EQ(store.pendingCount(), 6u);
        EXPECT_EQ(store.getInt("Easy"), 1234);  // pending values read at once
        ASSERT_TRUE(store.save());
        EXPECT_EQ(store.pendingCount(), 0u);
        // By now "gone" is in the file, so the removal has to be written there as well and not
        // just dropped from memory.
        store.deleteKey("gone");
        store.setInt("Easy", 99);
        ASSERT_TRUE(store.save());
        store.setInt("unsaved", 5);
        // The destructor saves what is still pending.
    }
    SqlitePrefStore store(dir.path());
    ASSERT_TRUE(store.persistent());
    EXPECT_EQ(store.getInt("Easy"), 99);
    EXPECT_EQ(store.getInt("negative"), INT32_MIN);
    EXPECT_EQ(store.getFloat("volume"), 0.75f);
    EXPECT_EQ(store.getString("name"), "컬러볼 \"quoted\" 'x'; DROP TABLE prefs; --");
    // An empty string is a value, not a missing key. hasKey tells this apart, since getString also
    // gives "" for a value of another type, as the last check shows.
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getString("empty"), "");
    EXPECT_FALSE(store.hasKey("gone"));
    EXPECT_EQ(store.getInt("unsaved"), 5);
    // Types survive too: an integer does not read as a string.
    EXPECT_EQ(store.getString("Easy"), "");
}

// Pasted into a statement, this key would close the quoted text and empty the table. It goes
// through both writing and deleting, and "other" shows that the table kept its rows.
TEST(SqlitePrefStore, KeysWithSqlTextAreStoredLiterally) {
    test::TempDir dir;
    const std::string key = "k'); DELETE FROM prefs; --";
    {
        SqlitePrefStore store(dir.path());
        store.setInt("other", 1);
        store.setInt(key, 7);
        ASSERT_TRUE(store.save());
        store.deleteKey(key);
        ASSERT_TRUE(store.save());
    }
    SqlitePrefStore store(dir.path());
    EXPECT_FALSE(store.hasKey(key));
    EXPECT_EQ(store.getInt("other"), 1);
}

// Stores "x" in a store of `data` made while new files would be readable by everyone.
void saveUnderOpenUmask(const std::filesystem::path& data, std::int32_t value) {
    // Under this mask a plain new file would get 0666 & ~022 = 0644 and a directory 0755, so
    // stricter modes found later must come from the store.
    mode_t old = umask(022);
    {
        SqlitePrefStore store(data);
        // EXPECT and not ASSERT: a failing ASSERT would return at once and leave the mask changed.
        EXPECT_TRUE(store.persistent());
        store.setInt("x", value);
        EXPECT_TRUE(store.save());
    }
    // The mask belongs to the whole process, so later tests would inherit it.
    umask(old);
}

TEST(SqlitePrefStore, CreatesMissingDirectoriesAndOwnerOnlyFile) {
    test::TempDir dir;
    auto data = dir.path() / "a" / "colorballs";
    saveUnderOpenUmask(data, 1);
    struct stat info {};
    ASSERT_EQ(stat((data / SqlitePrefStore::kFileName).c_str(), &info), 0);
    // st_mode also holds the file type; the mask keeps the permission bits alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Opening is enough to bring the mode back to 0600: the second store neither sets nor saves
// anything.
TEST(SqlitePrefStore, TightensAnOpenFileMode) {
    test::TempDir dir;
    { SqlitePrefStore store(dir.path()); }
    auto file = dir.path() / SqlitePrefStore::kFileName;
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    SqlitePrefStore store(dir.path());
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SqlitePrefStore, MakesTheMissingTargetOfALinkedStoreOwnerOnly) {
    test::TempDir dir;
    auto target = dir.path() / "elsewhere.sqlite3";
    auto data = dir.path() / "data";
    std::filesystem::create_directory(data);
    // The link dangles at this point: its target first comes into being when the store creates the
    // database through it.
    std::filesystem::create_symlink(target, data / SqlitePrefStore::kFileName);
    saveUnderOpenUmask(data, 4);
    struct stat info {};
    // lstat does not follow links, so this shows that the target is a regular file itself.
    ASSERT_EQ(lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The link has to stay in place; a store that swapped it for a file of its own would fail
    // here.
    EXPECT_TRUE(std::filesystem::is_symlink(data / SqlitePrefStore::kFileName));
    SqlitePrefStore reopened(data);
    EXPECT_EQ(reopened.getInt("x"), 4);
}

TEST(SqlitePrefStore, MovesADamagedFileAsideAndStartsAfresh) {
    test::TempDir dir;
    auto file = dir.path() / SqlitePrefStore::kFileName;
    const std::string garbage(5000, 'x');
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // the store opens it.
    std::ofstream(file, std::ios::binary) << garbage;

    test_support::LogCapture log;
    {
        SqlitePrefStore store(dir.path());
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        store.setInt("x", 3);
        EXPECT_TRUE(store.save());
    }
    auto aside = damagedFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    // The damaged file is moved, not deleted or emptied: its bytes are the same under the new
    // name.
    EXPECT_EQ(readFile(aside[0]), garbage);
    SqlitePrefStore store(dir.path());
    EXPECT_EQ(store.getInt("x"), 3);
}

// Something other than a file in the store's place is moved aside as well, and said for what it
// is (SQLite would only say "disk I/O error").
TEST(SqlitePrefStore, MovesAsideWhatIsNotAFileInItsPlace) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a directory",
         [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        c.make(dir.path() / SqlitePrefStore::kFileName);
        test_support::LogCapture log;
        {
            SqlitePrefStore store(dir.path());
            EXPECT_TRUE(store.persistent()) << c.what;
            store.setInt("Easy", 40);
            EXPECT_TRUE(store.save()) << c.what;
        }
        EXPECT_EQ(log.count(LogLevel::Error), 1) << c.what;
        EXPECT_NE(log.text().find("not a regular file"), std::string::npos) << log.text();
        EXPECT_EQ(damagedFiles(dir.path()).size(), 1u) << c.what;
        SqlitePrefStore reopened(dir.path());
        EXPECT_EQ(reopened.getInt("Easy"), 40) << c.what;
    }
}

TEST(SqlitePrefStore, MovesAsideADatabaseOfAnotherLayoutUntouched) {
    // All of these are databases SQLite opens without complaint, yet none is the store's own:
    // columns, keys or constraints differ, prefs is a view or absent, a trigger blocks inserts, or
    // the version mark is negative.
    const char* layouts[] = {
        "CREATE TABLE prefs(name TEXT); PRAGMA user_version = 1;",
        "CREATE TABLE prefs(name TEXT, data);",
        "CREATE TABLE prefs(key TEXT, value); PRAGMA user_version = 1;",
        "CREATE TABLE prefs(key TEXT, value);",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL, extra NOT NULL);"
        "PRAGMA user_version = 1;",
        "CREATE TABLE prefs(key TEXT NOT NULL, value NOT NULL, PRIMARY KEY(key, value));"
        "PRAGMA user_version = 1;",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
        "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;"
        "PRAGMA user_version = 1;",
        "CREATE TABLE other(a); CREATE VIEW prefs AS SELECT a AS key, a AS value FROM other;",
        "CREATE TABLE notes(text);",
        "PRAGMA user_version = 1;",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
        "PRAGMA user_version = -1;",
    };
    for (const char* layout : layouts) {
        test::TempDir dir;
        auto file = dir.path() / SqlitePrefStore::kFileName;
        {
            RawConnection other(file);
            ASSERT_EQ(other.exec(layout), SQLITE_OK) << layout;
            // Tries to leave a row that the store must not pick up. The result is ignored because
            // some layouts refuse it: one has no key column, another needs a value for extra, and
            // the trigger aborts the insert.
            if (std::string_view(layout).find("CREATE TABLE prefs(") != std::string_view::npos) {
                other.exec("INSERT INTO prefs(key, value) VALUES('x', 1)");
            }
        }
        // Read after the raw connection has closed, so nothing of it is still to be written.
        const std::string before = readFile(file);
        test_support::LogCapture log;
        {
            SqlitePrefStore store(dir.path());
            EXPECT_TRUE(store.persistent()) << layout;
            EXPECT_FALSE(store.hasKey("x")) << layout;
            EXPECT_EQ(log.count(LogLevel::Error), 1) << layout;
            store.setInt("Easy", 40);
            EXPECT_TRUE(store.save()) << layout;
        }
        auto aside = damagedFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u) << layout;
        EXPECT_EQ(readFile(aside[0]), before) << layout;
        SqlitePrefStore reopened(dir.path());
        EXPECT_EQ(reopened.getInt("Easy"), 40) << layout;
        // Still one file aside: the database made in place of the foreign one is recognised on the
        // next opening and not moved in turn.
        EXPECT_EQ(damagedFiles(dir.path()).size(), 1u) << layout;
    }
}

// The table decides here, not the mark: 0 is what SQLite reports for a database that never set
// user_version, and the rows are kept in both cases.
TEST(SqlitePrefStore, TakesItsOwnLayoutWhateverTheVersionMark) {
    for (const char* version : {"0", "1"}) {
        test::TempDir dir;
        {
            RawConnection other(dir.path() / SqlitePrefStore::kFileName);
            other.exec(
                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                "INSERT INTO prefs VALUES('Easy', 12);");
            other.exec(std::string("PRAGMA user_version = ") + version);
        }
        test_support::LogCapture log;
        SqlitePrefStore store(dir.path());
        EXPECT_EQ(store.getInt("Easy"), 12) << version;
        store.setInt("Hard", 3);
        EXPECT_TRUE(store.save()) << version;
        EXPECT_TRUE(damagedFiles(dir.path()).empty()) << version;
        EXPECT_EQ(log.count(LogLevel::Error), 0) << version;
    }
}

// A higher version is not treated as damage. The store leaves the file where it is and works in
// memory, so x reads as 2 there while the file keeps its 1.
TEST(SqlitePrefStore, LeavesAFileOfANewerVersionAlone) {
    test::TempDir dir;
    auto file = dir.path() / SqlitePrefStore::kFileName;
    {
        RawConnection other(file);
        other.exec(
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); PRAGMA user_version = 9;"
            "INSERT INTO prefs VALUES('x', 1);");
    }
    std::string before = readFile(file);
    test_support::LogCapture log;
    {
        SqlitePrefStore store(dir.path());
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        store.setInt("x", 2);
        EXPECT_EQ(store.getInt("x"), 2);
        EXPECT_FALSE(store.save());
    }
    // Compared after the store is gone, so its destructor has not written the pending value
    // either.
    EXPECT_EQ(readFile(file), before);
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
}

TEST(SqlitePrefStore, WorksInMemoryWhenTheDirectoryCannotBeMade) {
    test::TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    test_support::LogCapture log;
    // The path leads through a regular file, so the directory cannot be made even by root, and no
    // skip is needed as in the next two tests.
    SqlitePrefStore store(dir.path() / "file" / "data");
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    store.setString("s", "v");
    EXPECT_EQ(store.getString("s"), "v");
    EXPECT_FALSE(store.save());
    EXPECT_FALSE(store.save());
    // The error of opening is the only one; the two failed saves add none.
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST(SqlitePrefStore, WorksInMemoryWhenTheDirectoryIsNotWritable) {
    test::TempDir dir;
    auto data = dir.path() / "ro";
    std::filesystem::create_directory(data);
    chmod(data.c_str(), 0500);
    test_support::runUnprivileged({dir.path()}, [&] {
        test_support::LogCapture log;
        {
            SqlitePrefStore store(data);
            EXPECT_FALSE(store.persistent());
            store.setInt("x", 1);
            EXPECT_EQ(store.getInt("x"), 1);
        }
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        // The message says why, not SQLite's "unable to open database file".
        EXPECT_NE(log.text().find("Permission denied"), std::string::npos) << log.text();
    });
    chmod(data.c_str(), 0700);
}

// A store whose file, directory or file system cannot be written is read all the same (SQLite
// could make no log index beside it), with one message; changes stay in memory and the file is
// left as it was. As a user the modes bind (CI runs as root).
TEST(SqlitePrefStore, AStoreThatCannotBeWrittenIsReadAndChangesStayInMemory) {
    struct Case {
        const char* what;
        const char* dirName;
        mode_t dirMode;
        bool logFiles;  // the log and its index beside the file, as the game leaves them
    };
    const Case cases[] = {
        {"a read-only file", "data", 0700, true},
        {"a read-only file copied alone", "data", 0700, false},
        {"a read-only file in a read-only directory", "data", 0500, true},
        {"a read-only file copied alone to a read-only directory", "data", 0500, false},
        {"a directory named like an address with options", "ro?mode=rwc&cache=shared#x%41", 0500,
         false},
    };
    const std::string saveData(6000, 's');
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto data = dir.path() / c.dirName;
        {
            SqlitePrefStore store(data);
            store.setInt("Easy", 700);
            store.setString("SaveData", saveData);
            ASSERT_TRUE(store.save()) << c.what;
            store.setInt("Hard", 5);  // left in the log, as a run that ended leaves it
            ASSERT_TRUE(store.save()) << c.what;
        }
        const auto file = data / SqlitePrefStore::kFileName;
        if (!c.logFiles) {
            std::filesystem::remove(file.string() + "-wal");
            std::filesystem::remove(file.string() + "-shm");
        }
        const std::string before = readFile(file);
        chmod(file.c_str(), 0400);
        chmod(data.c_str(), c.dirMode);
        test_support::runUnprivileged({dir.path()}, [&] {
            test_support::LogCapture log;
            {
                SqlitePrefStore store(data);
                EXPECT_TRUE(store.readOnly()) << c.what;
                EXPECT_EQ(store.getInt("Easy"), 700) << c.what;
                EXPECT_EQ(store.getInt("Hard"), 5) << c.what;
                EXPECT_EQ(store.getString("SaveData"), saveData) << c.what;
                store.setInt("Easy", 800);
                EXPECT_FALSE(store.save()) << c.what;
                EXPECT_FALSE(store.save()) << c.what;
                EXPECT_EQ(store.getInt("Easy"), 800) << c.what;
            }
            EXPECT_EQ(log.count(LogLevel::Error), 1) << c.what << "\n" << log.text();
            EXPECT_EQ(log.count(LogLevel::Warning), 0) << c.what << "\n" << log.text();
        });
        EXPECT_EQ(readFile(file), before) << c.what;
        chmod(data.c_str(), 0700);
        chmod(file.c_str(), 0600);
        SqlitePrefStore store(data);
        EXPECT_EQ(store.getInt("Easy"), 700) << c.what;
    }
}

// What another program may do to the files while the game runs.
void cutTo(const std::filesystem::path& file, std::uintmax_t size) {
    std::filesystem::resize_file(file, size);
}

void scribble(const std::filesystem::path& file, std::uintmax_t from, std::uintmax_t count) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(from));
    for (std::uintmax_t i = 0; i < count; ++i) {
        out.put(static_cast<char>((i * 131 + 17) % 251));
    }
}

// A store that holds a best score and a saved game, closed.
bool storeBestScoreAndGame(const std::filesystem::path& dir, const std::string& saveData) {
    SqlitePrefStore store(dir);
    store.setInt("Easy", 4200);
    store.setString("SaveData", saveData);
    return store.save();
}

// The values of a store that ran with the file already holding "Easy" and a saved game.
void expectEveryValue(const std::filesystem::path& dir, const std::string& saveData,
                      const char* what) {
    SqlitePrefStore store(dir);
    EXPECT_TRUE(store.persistent()) << what;
    EXPECT_EQ(store.getInt("Easy"), 4200) << what;
    EXPECT_EQ(store.getString("SaveData"), saveData) << what;
    EXPECT_EQ(store.getInt("Hard"), 77) << what;
}

// SQLite trusts its index of the log: copying a log another program emptied or overwrote into
// the file would put zeros or garbage over its first pages, and the next start would find no
// database. The store checks the log before it copies it, and keeps the file as it was.
TEST(SqlitePrefStore, ADamagedLogIsNeverCopiedIntoTheFile) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"the log emptied", [](const std::filesystem::path& log) { cutTo(log, 0); }},
        {"the log cut short",
         [](const std::filesystem::path& log) { cutTo(log, std::filesystem::file_size(log) / 2); }},
        {"the log overwritten",
         [](const std::filesystem::path& log) {
             scribble(log, 0, std::filesystem::file_size(log));
         }},
        {"one page of the log overwritten",
         [](const std::filesystem::path& log) {
             scribble(log, std::filesystem::file_size(log) - 1000, 200);
         }},
    };
    const std::string saveData(6000, 'g');
    for (const Case& c : cases) {
        test::TempDir dir;
        ASSERT_TRUE(storeBestScoreAndGame(dir.path(), saveData)) << c.what;
        const auto file = dir.path() / SqlitePrefStore::kFileName;
        const std::string before = readFile(file);
        test_support::LogCapture log;
        {
            SqlitePrefStore store(dir.path());
            store.setInt("Hard", 77);
            ASSERT_TRUE(store.save()) << c.what;
            c.damage(file.string() + "-wal");
            // Nothing more is saved: the game quits.
        }
        EXPECT_EQ(log.count(LogLevel::Error), 1) << c.what << "\n" << log.text();
        // The file as it was, moved aside; the values held in memory in a new file.
        const auto aside = damagedFiles(dir.path());
        EXPECT_EQ(aside.size(), 1u) << c.what;
        if (aside.size() == 1) {
            EXPECT_EQ(readFile(aside[0]), before) << c.what;
        }
        expectEveryValue(dir.path(), saveData, c.what);
    }
}

// Damage to the file during a run (cut short, or replaced by another file) is noticed at the next
// save and said once; nothing more is written into it, and the new file holds every value.
TEST(SqlitePrefStore, DamageToTheFileDuringARunIsNoticedAtTheNextSave) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&, const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"the file emptied",
         [](const std::filesystem::path& file, const std::filesystem::path&) { cutTo(file, 0); }},
        {"the file cut to 8 KB", [](const std::filesystem::path& file,
                                    const std::filesystem::path&) { cutTo(file, 8192); }},
        {"the file's header overwritten",
         [](const std::filesystem::path& file, const std::filesystem::path&) {
             scribble(file, 0, 100);
         }},
        {"the log emptied", [](const std::filesystem::path& file,
                               const std::filesystem::path&) { cutTo(file.string() + "-wal", 0); }},
        {"the file replaced by another",
         [](const std::filesystem::path& file, const std::filesystem::path& other) {
             std::filesystem::rename(other, file);
         }},
    };
    // Many pages, so that 8 KB is a cut.
    const std::string saveData(40000, 'g');
    for (const Case& c : cases) {
        test::TempDir dir;
        test::TempDir elsewhere;
        ASSERT_TRUE(storeBestScoreAndGame(dir.path(), saveData)) << c.what;
        const auto file = dir.path() / SqlitePrefStore::kFileName;
        {
            SqlitePrefStore other(elsewhere.path());
            other.setInt("Easy", 1);
        }
        const auto otherFile = elsewhere.path() / SqlitePrefStore::kFileName;
        const std::string otherBytes = readFile(otherFile);
        test_support::LogCapture log;
        {
            SqlitePrefStore store(dir.path());
            store.setInt("Hard", 70);
            ASSERT_TRUE(store.save()) << c.what;
            c.damage(file, otherFile);
            store.setInt("Hard", 77);
            EXPECT_TRUE(store.save()) << c.what;
            EXPECT_EQ(log.count(LogLevel::Error), 1) << c.what << "\n" << log.text();
            store.setInt("Normal", 9);
            EXPECT_TRUE(store.save()) << c.what;
        }
        EXPECT_EQ(log.count(LogLevel::Error), 1) << c.what << "\n" << log.text();
        const auto aside = damagedFiles(dir.path());
        EXPECT_EQ(aside.size(), 1u) << c.what;
        if (aside.size() == 1 &&
            std::string_view(c.what).find("replaced") != std::string_view::npos) {
            EXPECT_EQ(readFile(aside[0]), otherBytes) << "the other file, untouched";
        }
        expectEveryValue(dir.path(), saveData, c.what);
        SqlitePrefStore store(dir.path());
        EXPECT_EQ(store.getInt("Normal"), 9) << c.what;
    }
}

TEST(SqlitePrefStore, AFullDiskKeepsValuesInMemoryAndLogsOnce) {
    test::TempDir dir;
    {
        SqlitePrefStore store(dir.path());
        store.setInt("kept", 1);
        ASSERT_TRUE(store.save());
    }
    test_support::LogCapture log;
    SqlitePrefStore::Options options;
    options.maxPages = 3;  // no room to grow: as a full disk
    SqlitePrefStore store(dir.path(), options);
    ASSERT_TRUE(store.persistent());
    // At SQLite's usual page size of 4096 bytes three pages hold 12288, too few for 20000
    // characters. The change to "kept" would fit alone but shares the transaction, so it must fail
    // with it.
    store.setString("big", std::string(20000, 'b'));
    store.setInt("kept", 2);
    EXPECT_FALSE(store.save());
    EXPECT_FALSE(store.save());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(store.pendingCount(), 2u);
    EXPECT_EQ(store.getInt("kept"), 2);
    EXPECT_EQ(store.getString("big").size(), 20000u);

    // Nothing of the failed transaction reached the file.
    SqlitePrefStore other(dir.path());
    EXPECT_EQ(other.getInt("kept"), 1);
    EXPECT_FALSE(other.hasKey("big"));

    // Once there is room again, the pending values are written.
    store.deleteKey("big");
    // Without "big" just the small change to "kept" is left, which fits into the pages there are.
    EXPECT_TRUE(store.save());
    // The first save that works after a failure is reported once, as information.
    EXPECT_EQ(log.count(LogLevel::Info), 1);
    SqlitePrefStore third(dir.path());
    EXPECT_EQ(third.getInt("kept"), 2);
}

TEST(SqlitePrefStore, ASaveBlockedByAnotherProcessStaysPending) {
    test::TempDir dir;
    SqlitePrefStore::Options options;
    // A blocked save waits this long for the lock before it gives up, so a short time keeps the
    // test quick.
    options.busyTimeout = std::chrono::milliseconds(50);
    SqlitePrefStore store(dir.path(), options);
    store.setInt("x", 1);
    ASSERT_TRUE(store.save());

    RawConnection other(dir.path() / SqlitePrefStore::kFileName);
    // Takes the lock without changing data, so the save below fails for the lock alone.
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    test_support::LogCapture log;
    store.setInt("x", 2);
    EXPECT_FALSE(store.save());
    // Being blocked is logged as a warning, unlike the full disk, which is an error.
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_EQ(store.pendingCount(), 1u);
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);

    EXPECT_TRUE(store.save());
    SqlitePrefStore reopened(dir.path());
    EXPECT_EQ(reopened.getInt("x"), 2);
}

// Both stores are open before either saves, so the second has not seen "Easy" when it writes. If
// save() replaced the whole table with the store's own view, that key would be lost.
TEST(SqlitePrefStore, TwoStoresOnOneDirectoryKeepEachOthersKeys) {
    test::TempDir dir;
    SqlitePrefStore first(dir.path());
    SqlitePrefStore second(dir.path());
    first.setInt("Easy", 10);
    second.setInt("Hard", 20);
    first.setInt("shared", 1);
    second.setInt("shared", 2);
    EXPECT_TRUE(first.save());
    EXPECT_TRUE(second.save());
    SqlitePrefStore third(dir.path());
    EXPECT_EQ(third.getInt("Easy"), 10);
    EXPECT_EQ(third.getInt("Hard"), 20);
    EXPECT_EQ(third.getInt("shared"), 2);  // the later save wins
}

// Whether another process could take the lock that tells SQLite no connection uses the log
// index (the byte SQLite's Unix files lock after the index's eight locks): the one that takes it
// resets the index, and a connection still using it then dies of SIGBUS at its next commit.
bool indexLockFreeForAnotherProcess(const std::filesystem::path& index) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(index.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 128;
        lock.l_len = 1;
        const bool free = fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
        _exit(free ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the lock probe did not run";
        return true;
    }
    return WEXITSTATUS(status) == 1;
}

// The checks before each save and at the checkpoint read the file, its log and its index
// without dropping the locks that tell other processes the store uses them.
TEST(SqlitePrefStore, ItsChecksKeepTheLocksOtherProcessesRelyOn) {
    test::TempDir dir;
    test_support::LogCapture log;
    const std::filesystem::path index = dir.path() / "prefs.sqlite3-shm";
    {
        SqlitePrefStore store(dir.path());
        ASSERT_TRUE(store.persistent());
        ASSERT_TRUE(std::filesystem::exists(index));
        EXPECT_FALSE(indexLockFreeForAnotherProcess(index)) << "after opening";
        for (int round = 0; round < 3; ++round) {
            store.setInt("Easy", round);
            ASSERT_TRUE(store.save());
            EXPECT_FALSE(indexLockFreeForAnotherProcess(index)) << "after save " << round;
        }
        // A second store in the same process, as the score table is: its checks must keep
        // the first one's locks too.
        SqlitePrefStore second(dir.path());
        second.setInt("Hard", 5);
        ASSERT_TRUE(second.save());
        EXPECT_FALSE(indexLockFreeForAnotherProcess(index)) << "after the second store's save";
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(SqlitePrefStore, SkipsRowsItCannotRepresent) {
    test::TempDir dir;
    { SqlitePrefStore store(dir.path()); }
    {
        RawConnection other(dir.path() / SqlitePrefStore::kFileName);
        // 4294967296 is 2^32 and does not fit an int32; 1e300 and -1e39 lie beyond the largest
        // float, about 3.4e38; a blob is neither number nor text. Those four rows are skipped with
        // one warning each, and the rest still load.
        other.exec(
            "INSERT INTO prefs VALUES('wide', 4294967296), ('blob', x'00ff'), ('ok', 3),"
            "('huge', 1e300), ('small', -1e39), ('fine', 0.5)");
    }
    test_support::LogCapture log;
    SqlitePrefStore store(dir.path());
    EXPECT_FALSE(store.hasKey("wide"));
    EXPECT_FALSE(store.hasKey("blob"));
    EXPECT_FALSE(store.hasKey("huge"));
    EXPECT_FALSE(store.hasKey("small"));
    EXPECT_EQ(store.getInt("ok"), 3);
    EXPECT_EQ(store.getFloat("fine"), 0.5f);
    EXPECT_EQ(log.count(LogLevel::Warning), 4);
}

}  // namespace
