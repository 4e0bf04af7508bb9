// The library's entry points and its class factory, as a client meets them:
// which interfaces the factory and the objects answer, their reference
// counts, and when the library may be unloaded.

#include <gtest/gtest.h>

#include "component/tests/component_client.h"

namespace orzu::test {
namespace {

// {3B7683D7-1294-4664-A582-72B2792EC82E}
constexpr CLSID kClassId = {
    0x3B7683D7, 0x1294, 0x4664, {0xA5, 0x82, 0x72, 0xB2, 0x79, 0x2E, 0xC8, 0x2E}};
// {8E9951B9-27C1-433A-B476-DA0E5FEB643D}
constexpr IID kOwnInterfaceId = {
    0x8E9951B9, 0x27C1, 0x433A, {0xB4, 0x76, 0xDA, 0x0E, 0x5F, 0xEB, 0x64, 0x3D}};
constexpr IID kUnrelatedId = {
    0x12345678, 0x1234, 0x1234, {0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};

void* const kSentinel = reinterpret_cast<void*>(0x1);

TEST(ClassObject, IsServedForTheClassIdentifierOnly) {
  ComponentLibrary library;
  EXPECT_EQ(library.get_class_object(kClassId, IID_IClassFactory, nullptr), E_POINTER);

  void* object = kSentinel;
  EXPECT_EQ(library.get_class_object(kUnrelatedId, IID_IClassFactory, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);

  // The factory is not a dispatch object; the refused factory is destroyed.
  object = kSentinel;
  EXPECT_EQ(library.get_class_object(kClassId, IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST(ClassObject, FactoryComesWithOneReferenceAndAnswersItsInterfaces) {
  ComponentLibrary library;
  IClassFactory* factory = nullptr;
  ASSERT_EQ(
      library.get_class_object(kClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
      S_OK);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->AddRef(), 2u);
  EXPECT_EQ(factory->Release(), 1u);

  struct Case {
    const char* name;
    IID iid;
    HRESULT status;
  };
  const Case cases[] = {{"IUnknown", IID_IUnknown, S_OK},
                        {"IClassFactory", IID_IClassFactory, S_OK},
                        {"IDispatch", IID_IDispatch, E_NOINTERFACE},
                        {"component interface", kOwnInterfaceId, E_NOINTERFACE},
                        {"unrelated", kUnrelatedId, E_NOINTERFACE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* answered = kSentinel;
    EXPECT_EQ(factory->QueryInterface(c.iid, &answered), c.status);
    if (c.status == S_OK) {
      EXPECT_EQ(answered, static_cast<void*>(factory));
      EXPECT_EQ(factory->Release(), 1u);
    } else {
      EXPECT_EQ(answered, nullptr);
    }
  }
  EXPECT_EQ(factory->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(factory->Release(), 0u);
}

TEST(ClassObject, CreateInstanceRefusesAggregationAndUnofferedInterfaces) {
  ComponentLibrary library;
  IClassFactory* factory = nullptr;
  ASSERT_EQ(
      library.get_class_object(kClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
      S_OK);

  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, nullptr), E_POINTER);

  void* object = kSentinel;
  IUnknown* outer = factory;  // any non-null controlling unknown
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);

  // The object made for a refused interface is destroyed at once.
  object = kSentinel;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(library.can_unload_now(), S_OK);

  for (const IID& iid : {IID_IUnknown, IID_IDispatch, kOwnInterfaceId}) {
    IUnknown* made = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&made)), S_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Release(), 0u);
  }
  factory->Release();
}

TEST(ClassObject, LibraryMayUnloadOnlyWithoutObjectsAndLocks) {
  ComponentLibrary library;
  EXPECT_EQ(library.can_unload_now(), S_OK);

  IClassFactory* factory = nullptr;
  ASSERT_EQ(
      library.get_class_object(kClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
      S_OK);
  // A held factory alone does not keep the library.
  EXPECT_EQ(library.can_unload_now(), S_OK);

  IDispatch* first = nullptr;
  IDispatch* second = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&first)),
            S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&second)),
            S_OK);
  EXPECT_EQ(library.can_unload_now(), S_FALSE);
  first->Release();
  EXPECT_EQ(library.can_unload_now(), S_FALSE);
  second->Release();
  EXPECT_EQ(library.can_unload_now(), S_OK);

  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(library.can_unload_now(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(library.can_unload_now(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(library.can_unload_now(), S_OK);
  factory->Release();
  EXPECT_EQ(library.can_unload_now(), S_OK);
}

TEST(ComponentObject, AnswersItsThreeInterfacesWithOnePointer) {
  ComponentLibrary library;
  IDispatch* object = library.create_object();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);

  struct Case {
    const char* name;
    IID iid;
    HRESULT status;
  };
  const Case cases[] = {{"IUnknown", IID_IUnknown, S_OK},
                        {"IDispatch", IID_IDispatch, S_OK},
                        {"component interface", kOwnInterfaceId, S_OK},
                        {"IClassFactory", IID_IClassFactory, E_NOINTERFACE},
                        {"unrelated", kUnrelatedId, E_NOINTERFACE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* answered = kSentinel;
    EXPECT_EQ(object->QueryInterface(c.iid, &answered), c.status);
    if (c.status == S_OK) {
      EXPECT_EQ(answered, static_cast<void*>(object));
      EXPECT_EQ(object->Release(), 1u);
    } else {
      EXPECT_EQ(answered, nullptr);
    }
  }
  EXPECT_EQ(object->QueryInterface(IID_IDispatch, nullptr), E_POINTER);

  UINT count = 7;
  EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(object->GetTypeInfoCount(nullptr), E_POINTER);
  for (UINT index : {0u, 1u}) {
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(kSentinel);
    EXPECT_EQ(object->GetTypeInfo(index, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);
  }
  EXPECT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, nullptr), E_POINTER);

  // The last release of an object that never opened its database still
  // lowers the object count.
  EXPECT_EQ(library.can_unload_now(), S_FALSE);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(library.can_unload_now(), S_OK);
}

}  // namespace
}  // namespace orzu::test
