// `vornc schema` as a user runs it, on a project file and on an enterprise
// database named by a target.

#include "entry/SchemaCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dbcontract/DaoTestSupport.h"
#include "dbcontract/TableDef.h"
#include "support/TestSupport.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string out;
};

Outcome Schema(std::vector<std::string> args) {
    args.insert(args.begin(), {"vornc", "schema"});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    std::ostringstream captured;
    auto* const saved = std::cout.rdbuf(captured.rdbuf());
    const int code = RunSchema(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(saved);
    return {code, captured.str()};
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SchemaCommandTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
};

TEST_F(SchemaCommandTest, AnEnterpriseDatabaseIsNamedByItsTarget) {
    DalConnection cn;
    testing::NewSqliteEnterpriseDatabase(folder, "site", cn);
    cn.Execute("CREATE TABLE [POINT] ([PointID] [nvarchar] (255) NOT NULL, [Depth] [float] NULL)");
    cn.Close();

    const auto text = Schema({"sqlite:" + (folder / "site").string()});
    EXPECT_EQ(text.code, 0);
    EXPECT_TRUE(Holds(text.out, "Table POINT")) << text.out;
    EXPECT_TRUE(Holds(text.out, "PointID Text(255) required")) << text.out;
    EXPECT_TRUE(Holds(text.out, "Depth Double")) << text.out;
    const auto json = Schema({"sqlite:" + (folder / "site").string(), "--json"});
    EXPECT_EQ(json.code, 0);
    EXPECT_TRUE(Holds(json.out, "\"POINT\"")) << json.out;
}

TEST_F(SchemaCommandTest, AProjectFileIsNamedByItsPath) {
    const std::string path = (folder / "site.vpj").string();
    auto db = DaoEngine().CreateDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0");
    db->Execute("CREATE TABLE SAMPLE (PointID TEXT(20), Depth DOUBLE)");
    db->Close();
    const auto text = Schema({path});
    EXPECT_EQ(text.code, 0);
    EXPECT_TRUE(Holds(text.out, "Table SAMPLE")) << text.out;
}

TEST_F(SchemaCommandTest, WhatCannotBeOpenedFailsAndMakesNothing) {
    const std::string missing = "sqlite:" + (folder / "nowhere").string();
    EXPECT_EQ(Schema({missing}).code, 1);
    EXPECT_TRUE(fs::is_empty(folder.path()));
    EXPECT_EQ(Schema({"mysql://analyst:secret@host/site"}).code, 1);  // no password in a target
    EXPECT_EQ(Schema({(folder / "none.vpj").string()}).code, 1);
    EXPECT_EQ(Schema({}).code, 2);
    EXPECT_EQ(Schema({"a.vpj", "b.vpj"}).code, 2);
}

}  // namespace
}  // namespace vorn
