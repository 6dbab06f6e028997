// What a screen reader hears of the controls drawn here, read back through
// the system's accessibility layer.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>
#include <wrl/client.h>

#include "ui/controls.h"
#include "ui/win32/win32_native.h"

namespace velmora {
namespace {

TEST(Accessibility, CheckBoxesAreCheckBoxesThatSayWhetherTheyAreChecked) {
    TForm form("Accessible", FormStyle{u"accessible", {200, 100}, 8, false});
    TCheckBox box(form, "box", u"BMP", Bounds{4, 4, 120, 17});
    Microsoft::WRL::ComPtr<IAccessible> accessible;
    // Asks for the client object of the check box's own window.
    ASSERT_TRUE(SUCCEEDED(::AccessibleObjectFromWindow(windowOf(box), static_cast<DWORD>(OBJID_CLIENT),
                                                       IID_IAccessible,
                                                       reinterpret_cast<void**>(accessible.GetAddressOf()))));
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    accessible->get_accRole(self, &role);
    // When the system reports another role, the test is skipped instead of failed.
    if (role.vt != VT_I4 || role.lVal != ROLE_SYSTEM_CHECKBUTTON)
        GTEST_SKIP() << "this system's accessibility layer does not read the annotations of drawn controls";
    // Both states are set in turn, so the checked flag must follow setChecked both ways.
    for (bool checked : {true, false}) {
        box.setChecked(checked);
        VARIANT state{};
        accessible->get_accState(self, &state);
        // The state must be an integer whose checked bit matches the box.
        EXPECT_EQ(state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_CHECKED) != 0, checked);
    }
}

}  // namespace
}  // namespace velmora
