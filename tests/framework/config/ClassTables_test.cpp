#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "framework/config/AttributeHelp.h"
#include "framework/config/CNNameAttribute.h"
#include "framework/config/ClassRegistry.h"
#include "framework/config/ClassTable.h"
#include "framework/config/DLLExtend.h"
#include "framework/config/EnumTable.h"
#include "framework/config/ExtraInfoAttribute.h"
#include "framework/config/ReadOnly.h"
#include "framework/config/ReflectionHelp.h"
#include "framework/config/RemarkAttribute.h"
#include "platform/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "support/TestTypes.h"

// Every probe name starts with "Qzx" so that the game's own registered classes never match.
namespace config_test {

class QzxUpgrade {
public:
    virtual ~QzxUpgrade() = default;
    virtual int Kind() const { return 0; }
};
class QzxLength : public QzxUpgrade {
public:
    int Kind() const override { return 1; }
};
class QzxWidth : public QzxUpgrade {
public:
    int Kind() const override { return 2; }
};
class QzxIncome : public QzxUpgrade {
public:
    int Kind() const override { return 3; }
};
// Contains "QzxLength" and sits earlier in declaration order than QzxLength.
class QzxLengthGate {};
class QzxNoDefault {
public:
    explicit QzxNoDefault(int) {}
};
struct QzxPlain {};
struct QzxPlainChild : QzxPlain {};
class QzxHidden : private QzxUpgrade {};

class QzxPanelAttribute : public Attribute {
public:
    explicit QzxPanelAttribute(int id) : id(id) {}
    int id;
};
class QzxMainPanel {};
class QzxBezierPanel {};
class QzxDerivedPanel : public QzxMainPanel {};

class QzxCounted {
public:
    QzxCounted() { ++s_Alive; }
    ~QzxCounted() { --s_Alive; }
    QzxCounted(const QzxCounted&) = delete;
    QzxCounted& operator=(const QzxCounted&) = delete;
    static inline int s_Alive = 0;
};

struct QzxMover {
    engine::Vector3 towards{};
    float moveSpeed = 0;
    float moveRadius = 0;
};

// Not "Qzx" probes: the declaration-order test lists those. A component whose one field table
// (read by the content loader) the class table annotates.
class ViewedSpinner : public engine::Component {
public:
    float speed = 0;
    int turns = 0;
    std::string label;
    engine::Vector3 axis{};
    std::vector<int> laps;
};
// A plain row that declares its fields once, as a struct the loader reads.
struct ViewedRow {
    int id = -1;
    bool rare = false;
    static const engine::FieldList& SerializedFields() {
        static const engine::FieldList fields{CROWDBUS_FIELD(ViewedRow, id), CROWDBUS_FIELD(ViewedRow, rare)};
        return fields;
    }
};

enum class QzxWin { None = 100, Main = 101, Pause = 102, Secret = 150 };
enum class QzxUnlisted { A };

}  // namespace config_test

// Registered in reverse so that only the stated places give the family its order.
CROWDBUS_CLASS_TABLE(config_test::QzxIncome) {
    table.Order(3);
}
CROWDBUS_CLASS_TABLE(config_test::QzxWidth) {
    table.Order(2);
}
CROWDBUS_CLASS_TABLE(config_test::QzxLength) {
    table.Order(1);
}
CROWDBUS_CLASS_TABLE(config_test::QzxLengthGate) {
    table.Order(-1);
}
CROWDBUS_CLASS_TABLE(config_test::QzxUpgrade) {}
CROWDBUS_CLASS_TABLE(config_test::QzxNoDefault) {}
CROWDBUS_CLASS_TABLE(config_test::QzxPlainChild) {}
CROWDBUS_CLASS_TABLE(config_test::QzxHidden) {}
CROWDBUS_CLASS_TABLE(config_test::QzxCounted) {}

CROWDBUS_CLASS_TABLE(config_test::QzxMainPanel) {
    table.Annotate(config_test::QzxPanelAttribute(101)).Annotate(RemarkAttribute("主界面"));
}
CROWDBUS_CLASS_TABLE(config_test::QzxDerivedPanel) {}
CROWDBUS_CLASS_TABLE(config_test::QzxBezierPanel) {
    table.Annotate(config_test::QzxPanelAttribute(104));
}

CROWDBUS_CLASS_TABLE(config_test::QzxMover) {
    using config_test::QzxMover;
    table.Field("towards", &QzxMover::towards, CNNameAttribute("移动朝向"))
        .Field("moveSpeed", &QzxMover::moveSpeed, CNNameAttribute("移动速度 "))
        .Field("moveRadius", &QzxMover::moveRadius, ExtraInfoAttribute("只有添加乘客才能看到Scale的缩小", 1));
}

CROWDBUS_ENUM_TABLE(config_test::QzxWin) {
    using config_test::QzxWin;
    table.Value(QzxWin::None, "None", RemarkAttribute("空"))
        .Value(QzxWin::Main, "Main", RemarkAttribute("主界面"))
        .Value(QzxWin::Pause, "Pause", RemarkAttribute("暂停界面"))
        .Value(QzxWin::Secret, "Secret");
}

CROWDBUS_REGISTER_COMPONENT(config_test::ViewedSpinner, CROWDBUS_FIELD(config_test::ViewedSpinner, speed),
                            CROWDBUS_FIELD(config_test::ViewedSpinner, turns),
                            CROWDBUS_FIELD(config_test::ViewedSpinner, label),
                            CROWDBUS_FIELD(config_test::ViewedSpinner, axis),
                            CROWDBUS_FIELD(config_test::ViewedSpinner, laps))
CROWDBUS_TEST_TYPES(config_test::ViewedSpinner)

CROWDBUS_CLASS_TABLE(config_test::ViewedSpinner) {
    table.Field("speed", CNNameAttribute("转速"))
        .Field("turns")
        .Field("label", RemarkAttribute("名字"), ReadOnly())
        .Field("axis")
        .Field("laps");
}
CROWDBUS_CLASS_TABLE(config_test::ViewedRow) {
    table.Field("rare").Field("id");
}

CROWDBUS_TEST_CLASS_TABLES(config_test::QzxIncome, config_test::QzxWidth, config_test::QzxLength,
                           config_test::QzxLengthGate, config_test::QzxUpgrade, config_test::QzxNoDefault,
                           config_test::QzxPlainChild, config_test::QzxHidden, config_test::QzxCounted,
                           config_test::QzxMainPanel, config_test::QzxDerivedPanel,
                           config_test::QzxBezierPanel, config_test::QzxMover, config_test::ViewedSpinner,
                           config_test::ViewedRow)
CROWDBUS_TEST_ENUM_TABLES(config_test::QzxWin)

namespace config_test {
namespace {

std::vector<std::string> ProbeNamesInOrder() {
    std::vector<std::string> names;
    for (const ClassInfo* info : ClassRegistry::Instance().All())
        if (info->Name().rfind("Qzx", 0) == 0) names.push_back(info->Name());
    return names;
}

TEST(ClassRegistryTest, DeclarationOrderIsThePlaceStatedThenTheFullName) {
    const std::vector<std::string> expected{
        "QzxLengthGate",                                                 // place -1
        "QzxBezierPanel", "QzxCounted", "QzxDerivedPanel", "QzxHidden",  // place 0, by full name
        "QzxMainPanel",   "QzxMover",   "QzxNoDefault",    "QzxPlainChild",
        "QzxUpgrade",     "QzxLength",  "QzxWidth",        "QzxIncome",  // places 1, 2, 3
    };
    EXPECT_EQ(ProbeNamesInOrder(), expected);
}

TEST(ClassRegistryTest, NamesComeFromTheTypeWithAndWithoutNamespace) {
    const ClassInfo* width = ClassRegistry::Instance().Of<QzxWidth>();
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->Name(), "QzxWidth");
    EXPECT_EQ(width->FullName(), "config_test::QzxWidth");
    EXPECT_EQ(ClassRegistry::Instance().FindByFullName("config_test::QzxWidth"), width);
    EXPECT_EQ(ClassRegistry::Instance().FindByFullName("QzxWidth"), nullptr);
    EXPECT_EQ(ClassRegistry::Instance().Of<QzxUnlisted>(), nullptr);
}

TEST(DLLExtendTest, GetConfigTypeByAssembleyFindsClassesByName) {
    struct Case {
        const char* query;
        const char* found;  // null: nothing
    };
    const Case cases[] = {
        // An exact name wins over a class declared earlier that merely contains it.
        {"QzxLength", "QzxLength"},
        {"QzxWidth", "QzxWidth"},
        {"QzxIncome", "QzxIncome"},
        // Otherwise the first class in declaration order whose name contains the text.
        {"QzxLen", "QzxLengthGate"},
        {"zxMainP", "QzxMainPanel"},
        {"Qzx", "QzxLengthGate"},
        // Case-sensitive, and a name no class contains finds nothing.
        {"qzxlength", nullptr},
        {"QzxNothingLikeThis", nullptr},
    };
    for (const Case& c : cases) {
        const ClassInfo* type = DLLExtend::GetConfigTypeByAssembley(c.query);
        if (c.found == nullptr) {
            EXPECT_EQ(type, nullptr) << c.query;
        } else {
            ASSERT_NE(type, nullptr) << c.query;
            EXPECT_EQ(type->Name(), c.found) << c.query;
        }
    }
}

TEST(ReflectionHelpTest, CreateInstanceMakesTheNamedClassAsItsBase) {
    for (const auto& [name, kind] :
         std::vector<std::pair<std::string, int>>{{"QzxLength", 1}, {"QzxWidth", 2}, {"QzxIncome", 3}}) {
        std::unique_ptr<QzxUpgrade> upgrade =
            ReflectionHelp::CreateInstance<QzxUpgrade>(DLLExtend::GetConfigTypeByAssembley(name));
        ASSERT_NE(upgrade, nullptr) << name;
        EXPECT_EQ(upgrade->Kind(), kind) << name;
    }
}

TEST(ReflectionHelpTest, CreateInstanceLooksTheClassUpByFullName) {
    // A description that is not the registered one still finds the class through its full name.
    const ClassInfo lookalike("QzxWidth", "config_test::QzxWidth", std::type_index(typeid(int)), nullptr,
                              nullptr, nullptr);
    std::unique_ptr<QzxUpgrade> made = ReflectionHelp::CreateInstance<QzxUpgrade>(&lookalike);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Kind(), 2);

    const ClassInfo stranger("QzxGone", "config_test::QzxGone", std::type_index(typeid(int)), nullptr,
                             nullptr, nullptr);
    EXPECT_EQ(ReflectionHelp::CreateInstance<QzxUpgrade>(&stranger), nullptr);
    EXPECT_EQ(ReflectionHelp::CreateInstance<QzxUpgrade>(nullptr), nullptr);
}

TEST(ReflectionHelpTest, CreateInstanceRefusesWhatItCannotMakeAsTheAskedType) {
    const ClassRegistry& registry = ClassRegistry::Instance();
    // Not a QzxUpgrade at all, or only through a private base.
    EXPECT_THROW(ReflectionHelp::CreateInstance<QzxUpgrade>(registry.Of<QzxLengthGate>()),
                 engine::InvalidOperation);
    EXPECT_THROW(ReflectionHelp::CreateInstance<QzxUpgrade>(registry.Of<QzxHidden>()),
                 engine::InvalidOperation);
    // No public parameterless constructor.
    EXPECT_FALSE(registry.Of<QzxNoDefault>()->HasDefaultConstructor());
    EXPECT_THROW(ReflectionHelp::CreateInstance<QzxNoDefault>(registry.Of<QzxNoDefault>()),
                 engine::InvalidOperation);
    // A base without a virtual destructor cannot own the derived instance.
    EXPECT_THROW(ReflectionHelp::CreateInstance<QzxPlain>(registry.Of<QzxPlainChild>()),
                 engine::InvalidOperation);
    EXPECT_NE(ReflectionHelp::CreateInstance<QzxPlainChild>(registry.Of<QzxPlainChild>()), nullptr);
}

TEST(AttributeHelpTest, Type2ObjMakesAnInstanceOrNothing) {
    ClassObject width = AttributeHelp<QzxPanelAttribute>::Type2Obj(ClassRegistry::Instance().Of<QzxWidth>());
    ASSERT_TRUE(width);
    EXPECT_EQ(width.Type()->Name(), "QzxWidth");
    ASSERT_NE(width.As<QzxUpgrade>(), nullptr);
    EXPECT_EQ(width.As<QzxUpgrade>()->Kind(), 2);
    EXPECT_EQ(width.As<QzxLengthGate>(), nullptr);
    EXPECT_NE(width.As<const QzxWidth>(), nullptr);

    EXPECT_FALSE(AttributeHelp<QzxPanelAttribute>::Type2Obj(ClassRegistry::Instance().Of<QzxNoDefault>()));
    EXPECT_FALSE(AttributeHelp<QzxPanelAttribute>::Type2Obj(nullptr));
}

TEST(AttributeHelpTest, AnInstanceNobodyTookIsFreedWithItsHolder) {
    ASSERT_EQ(QzxCounted::s_Alive, 0);
    {
        ClassObject held =
            AttributeHelp<QzxPanelAttribute>::Type2Obj(ClassRegistry::Instance().Of<QzxCounted>());
        EXPECT_EQ(QzxCounted::s_Alive, 1);
        ClassObject moved = std::move(held);
        EXPECT_FALSE(held);  // NOLINT(bugprone-use-after-move): a moved-from holder is empty by contract
        EXPECT_EQ(QzxCounted::s_Alive, 1);
    }
    EXPECT_EQ(QzxCounted::s_Alive, 0);

    ClassObject taken = ClassRegistry::Instance().Of<QzxCounted>()->CreateInstance();
    std::unique_ptr<QzxCounted> owned = taken.Take<QzxCounted>();
    EXPECT_FALSE(taken);
    EXPECT_EQ(QzxCounted::s_Alive, 1);
    owned.reset();
    EXPECT_EQ(QzxCounted::s_Alive, 0);
}

TEST(AttributeHelpTest, HandleListsTheClassesAnnotatedDirectlyInDeclarationOrder) {
    std::vector<std::string> names;
    for (const ClassInfo* info : AttributeHelp<QzxPanelAttribute>::Handle()) names.push_back(info->Name());
    // QzxMainPanel was registered first; QzxDerivedPanel only inherits the annotation.
    EXPECT_EQ(names, (std::vector<std::string>{"QzxBezierPanel", "QzxMainPanel"}));

    const auto* main = ClassRegistry::Instance().Of<QzxMainPanel>()->GetAttribute<QzxPanelAttribute>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->id, 101);
    EXPECT_EQ(ClassRegistry::Instance().Of<QzxMainPanel>()->GetAttribute<RemarkAttribute>()->Remark,
              "主界面");
}

TEST(AttributeHelpTest, IsMyAttributeMatchesTheClassAndItsDerivedAnnotations) {
    AttributeList list;
    list.push_back(std::make_unique<const CNNameAttribute>("跳过指引"));
    EXPECT_TRUE(AttributeHelp<CNNameAttribute>::IsMyAttribute(list));
    EXPECT_TRUE(AttributeHelp<ReadOnly>::IsMyAttribute(list)) << "a display name is a ReadOnly";
    EXPECT_FALSE(AttributeHelp<RemarkAttribute>::IsMyAttribute(list));
    EXPECT_FALSE(AttributeHelp<ReadOnly>::IsMyAttribute(AttributeList{}));
}

TEST(AttributeHelpTest, GetAttributeReadsTheAnnotationOfAnEnumerationValue) {
    engine::LogCapture capture;
    ASSERT_NE(AttributeHelp<RemarkAttribute>::GetAttribute(QzxWin::Main), nullptr);
    EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(QzxWin::Main)->Remark, "主界面");
    EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(QzxWin::None)->Remark, "空");
    // A value without the annotation, or asked for another annotation: nothing, quietly.
    EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(QzxWin::Secret), nullptr);
    EXPECT_EQ(AttributeHelp<CNNameAttribute>::GetAttribute(QzxWin::Main), nullptr);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

TEST(AttributeHelpTest, GetAttributeOfAValueWithoutANameLogsAndYieldsNothing) {
    engine::LogCapture capture;
    EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(static_cast<QzxWin>(999)), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "config_test::QzxWin has no value 999"));
    EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(QzxUnlisted::A), nullptr);
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "config_test::QzxUnlisted has no registration table"));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u);
}

TEST(AnnotationTest, FieldAnnotationsAreFoundByFieldName) {
    const ClassInfo* mover = ClassRegistry::Instance().Of<QzxMover>();
    ASSERT_NE(mover, nullptr);
    const auto* towards = mover->GetFieldAttribute<CNNameAttribute>("towards");
    ASSERT_NE(towards, nullptr);
    EXPECT_EQ(towards->name, "移动朝向");
    EXPECT_FALSE(towards->readOnly);
    EXPECT_EQ(mover->GetFieldAttribute<CNNameAttribute>("moveSpeed")->name, "移动速度 ")
        << "the stored text keeps its space";
    EXPECT_EQ(mover->GetFieldAttribute<ReadOnly>("towards"), towards);
    EXPECT_EQ(mover->GetFieldAttribute<ExtraInfoAttribute>("towards"), nullptr);
    EXPECT_EQ(mover->GetFieldAttribute<CNNameAttribute>("Towards"), nullptr);
    const auto* note = mover->GetFieldAttribute<ExtraInfoAttribute>("moveRadius");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->message, "只有添加乘客才能看到Scale的缩小");
    EXPECT_EQ(note->messageType, 1);
    // Declared order of the fields is kept.
    ASSERT_EQ(mover->Fields().size(), 3u);
    EXPECT_EQ(mover->Fields()[0]->Name(), "towards");
    EXPECT_EQ(mover->Fields()[2]->Name(), "moveRadius");
}

TEST(AnnotationTest, ArgumentsAndDefaults) {
    EXPECT_TRUE(ReadOnly().readOnly);
    EXPECT_FALSE(ReadOnly(false).readOnly);
    EXPECT_FALSE(CNNameAttribute("自动更新").readOnly);
    EXPECT_TRUE(CNNameAttribute("自动更新", true).readOnly);
    EXPECT_EQ(ExtraInfoAttribute("note").messageType, 1);
    const std::pair<int, int> clamped[] = {{INT_MIN, 0}, {-1, 0}, {0, 0},      {2, 2},
                                           {3, 3},       {4, 3},  {INT_MAX, 3}};
    for (const auto& [given, kept] : clamped)
        EXPECT_EQ(ExtraInfoAttribute("note", given).messageType, kept) << given;
}

TEST(AnnotationTest, AFieldOfATypeNoCellConvertsToFailsWhenWritten) {
    const ClassField* towards = ClassRegistry::Instance().Of<QzxMover>()->FindField("towards");
    QzxMover mover;
    EXPECT_THROW(towards->Assign(&mover, CellValue::Number(1)), engine::ArgumentError);
    ClassRegistry::Instance().Of<QzxMover>()->FindField("moveSpeed")->Assign(&mover, CellValue::Number(2.5));
    EXPECT_EQ(mover.moveSpeed, 2.5f);
}

// The class table of a registered component is a view of its one field table: the same members,
// in the table's order as the class table names them, with the annotations added.
TEST(FieldViewTest, AClassTableOfARegisteredTypeViewsItsFieldTable) {
    engine::World world;  // the objects below live in a world
    const ClassInfo* spinner = ClassRegistry::Instance().Of<ViewedSpinner>();
    ASSERT_NE(spinner, nullptr);
    std::vector<std::string> names;
    for (const auto& field : spinner->Fields()) names.push_back(field->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"speed", "turns", "label", "axis", "laps"}));
    ASSERT_NE(spinner->FindField("speed")->GetAttribute<CNNameAttribute>(), nullptr);
    EXPECT_EQ(spinner->FindField("speed")->GetAttribute<CNNameAttribute>()->name, "转速");
    EXPECT_EQ(spinner->FindField("label")->GetAttribute<RemarkAttribute>()->Remark, "名字");
    EXPECT_NE(spinner->FindField("label")->GetAttribute<ReadOnly>(), nullptr);
    EXPECT_EQ(spinner->FindField("turns")->GetAttribute<ReadOnly>(), nullptr);

    // What a cell writes is what the loader's table reads back.
    ViewedSpinner object;
    spinner->FindField("speed")->Assign(&object, CellValue::Number(2.5));
    spinner->FindField("turns")->Assign(&object, CellValue::Text(" 3 "));
    spinner->FindField("label")->Assign(&object, CellValue::Text("fast"));
    EXPECT_EQ(object.speed, 2.5f);
    EXPECT_EQ(object.turns, 3);
    EXPECT_EQ(object.label, "fast");
    const engine::TypeInfo* type = engine::TypeRegistry::Instance().Of<ViewedSpinner>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FindField("speed")->Describe(&object), 2.5);
    EXPECT_EQ(type->FindField("label")->Describe(&object), "fast");
}

// A view converts cells exactly as the member form does, failures and their texts included.
TEST(FieldViewTest, AViewConvertsAndFailsAsTheMemberFormDoes) {
    engine::World world;  // the objects below live in a world
    const ClassInfo* spinner = ClassRegistry::Instance().Of<ViewedSpinner>();
    const ClassInfo* mover = ClassRegistry::Instance().Of<QzxMover>();
    const ClassInfo* row = ClassRegistry::Instance().Of<ViewedRow>();
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(row, nullptr);
    const auto errorOf = [](const ClassField* field, void* owner, const CellValue& value) -> std::string {
        try {
            field->Assign(owner, value);
        } catch (const engine::ArgumentError& e) {
            return e.what();
        }
        return "";
    };
    ViewedSpinner viewed;
    QzxMover member;
    const CellValue cells[] = {CellValue::Number(1.75), CellValue::Text("x"), CellValue(),
                               CellValue::Boolean(true)};
    for (const CellValue& cell : cells) {
        // A float from either form.
        const std::string viewError = errorOf(spinner->FindField("speed"), &viewed, cell);
        const std::string memberError = errorOf(mover->FindField("moveSpeed"), &member, cell);
        EXPECT_EQ(viewError, memberError) << cell.TypeName();
        if (viewError.empty()) {
            EXPECT_EQ(viewed.speed, member.moveSpeed) << cell.TypeName();
        }
        // A member no cell converts to.
        const std::string axisError = errorOf(spinner->FindField("axis"), &viewed, cell);
        EXPECT_FALSE(axisError.empty()) << cell.TypeName();
        EXPECT_EQ(axisError, errorOf(mover->FindField("towards"), &member, cell)) << cell.TypeName();
        // A class template over types has its own wording.
        std::string typedError;
        try {
            ReflectionHelp::FailConversion<std::vector<int>>(cell);
        } catch (const engine::ArgumentError& e) {
            typedError = e.what();
        }
        EXPECT_EQ(errorOf(spinner->FindField("laps"), &viewed, cell), typedError) << cell.TypeName();
    }
    // A plain struct's SerializedFields() serve the same way; integers round half to even.
    ViewedRow plain;
    row->FindField("id")->Assign(&plain, CellValue::Number(2.5));
    row->FindField("rare")->Assign(&plain, CellValue::Text("true"));
    EXPECT_EQ(plain.id, 2);
    EXPECT_TRUE(plain.rare);
    EXPECT_EQ(row->Fields()[0]->Name(), "rare") << "the class table's order";
}

TEST(FieldViewTest, ANameTheFieldTableLacksIsLoggedAndLeftOut) {
    ClassInfo info("ViewedSpinner", "config_test::ViewedSpinner", std::type_index(typeid(ViewedSpinner)),
                   nullptr, nullptr, [](void*) {});
    ClassTable<ViewedSpinner> table(info);
    engine::LogCapture capture;
    table.Field("speed").Field("spin", CNNameAttribute("转"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "Class table of 'config_test::ViewedSpinner': no registered field 'spin'"));
    ASSERT_EQ(info.Fields().size(), 1u);
    EXPECT_EQ(info.Fields()[0]->Name(), "speed");
}

}  // namespace
}  // namespace config_test
