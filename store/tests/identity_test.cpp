/*
 * Tests Identity::from_environment: which of USER and USERNAME it takes, which values it passes
 * over, and that it reads the environment at each call. EnvironmentGuard saves both variables when
 * it is built and puts them back when it is destroyed, so each case changes them only within its
 * own scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "store/record/identity.hpp"

namespace tavrendol::store::record {
namespace identity_cases {

// Sets (or unsets) USER and USERNAME for one case and puts back what the
// process had.
class EnvironmentGuard {
 public:
  // Reads both variables before any case changes them.
  EnvironmentGuard() : user_(get("USER")), username_(get("USERNAME")) {}
  ~EnvironmentGuard() {
    put("USER", user_);
    put("USERNAME", username_);
  }
  // An empty optional unsets the variable. This differs from setting it to an empty string, and
  // the cases below depend on the difference.
  static void put(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  static std::optional<std::string> get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  std::optional<std::string> user_;
  std::optional<std::string> username_;
};

struct Case {
  std::string name;
  std::optional<std::string> user;
  std::optional<std::string> username;
  std::string expected;
};

// An empty USER ends the search with no name, while a USER that is not UTF-8 falls through to
// USERNAME. The id is empty in every case.
TEST(IdentityFromEnvironment, TakesUserThenUsernameElseUnattributed) {
  const std::vector<Case> cases = {
      {"USER alone", "ann", std::nullopt, "ann"},
      {"USER wins over USERNAME", "ann", "bob", "ann"},
      {"USERNAME when USER is unset", std::nullopt, "bob", "bob"},
      {"an empty USER names nobody, USERNAME unread", "", "bob", "unattributed author"},
      {"both unset", std::nullopt, std::nullopt, "unattributed author"},
      {"USER unset, USERNAME empty", std::nullopt, "", "unattributed author"},
      {"USER not UTF-8: USERNAME instead", "ann\xff", "bob", "bob"},
      {"neither usable", "\xc3", "\xff", "unattributed author"},
      {"taken as it is, not trimmed", "  ann ", std::nullopt, "  ann "},
      {"white space alone is a name", " ", std::nullopt, " "},
      {"non-ASCII names", "Zoë", std::nullopt, "Zoë"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so each case's settings are undone before the next case runs.
    EnvironmentGuard guard;
    EnvironmentGuard::put("USER", c.user);
    EnvironmentGuard::put("USERNAME", c.username);
    const Identity identity = Identity::from_environment();
    EXPECT_EQ(identity.name, c.expected) << c.name;
    EXPECT_EQ(identity.id, std::nullopt) << c.name;
  }
}

// The first identity keeps ann after USER changes, while a new call sees bob.
TEST(IdentityFromEnvironment, IsReadOnlyWhenAsked) {
  EnvironmentGuard guard;
  EnvironmentGuard::put("USER", "ann");
  const Identity first = Identity::from_environment();
  EnvironmentGuard::put("USER", "bob");
  EXPECT_EQ(first.name, "ann");
  EXPECT_EQ(Identity::from_environment().name, "bob");
}

}  // namespace
}  // namespace tavrendol::store::record
