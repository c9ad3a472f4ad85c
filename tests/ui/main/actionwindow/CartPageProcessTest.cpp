// The built program with a stand-in store (HALVORA_SCRIPTED_CART): the action window opens the
// "Shopping Cart" page, which fills from the store's cart.

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace {

class CartPageProcessTest : public CHalvoraTest {};

TEST_F(CartPageProcessTest, TheProgramShowsTheStoresCartInTheActionWindow)
{
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_SCRIPTED_CART", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bExpanded = WaitForProgramLog("Expanded 'Shopping Cart'");
    const bool bFilled = bExpanded && WaitForProgramLog("The cart shows 2 items");
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(bExpanded) << "the cart page was not opened";
    EXPECT_TRUE(bFilled) << "the page did not fill from the store's cart";
}

} // namespace
