/*
 * Checks how a motion runs its behaviours and moves a body, by comparing its public state after
 * updates of a fixed length. The first tests watch the behaviour list itself: journal entries show
 * who stepped, and the count and kinds show who stayed. The physics step is tested without
 * behaviours, then a table gives each case a new motion, one set-up, one update and one check. The
 * last tests cover a spin over many updates, and copying. Expected values are worked out from
 * seconds, while the elapsed times passed in are milliseconds.
 */
#include "ui/render3d/DXMotion.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Notes each step it is given in a shared journal; finishes when told.
class CJournalBehaviour final : public CDXBehaviour {
public:
    // The journal is borrowed, so it has to outlive the motion that owns this behaviour.
    CJournalBehaviour(int nKind, int nRunMode, std::string strName, std::vector<std::string>* pJournal)
        : CDXBehaviour(nKind, nRunMode), m_strName(std::move(strName)), m_pJournal(pJournal)
    {
    }
    int Step(CDXMotion& /*motion*/, float /*fElapsedMs*/) override
    {
        m_pJournal->push_back(m_strName);
        return 1;
    }
    bool IsFinished() const override { return m_bFinished; }
    std::unique_ptr<CDXBehaviour> Clone() const override
    {
        // The clone writes to the same journal, but its finished flag starts at false again, since
        // the constructor does not take it.
        return std::make_unique<CJournalBehaviour>(GetKind(), GetRunMode(), m_strName, m_pJournal);
    }
    // Public so that a test can still set it through a raw pointer once the motion owns the
    // behaviour.
    bool m_bFinished = false;

private:
    std::string m_strName;
    std::vector<std::string>* m_pJournal;
};

// Clears the journal first, so the returned copy holds the steps of this one update, in the order
// they were made.
std::vector<std::string> MotionStep(CDXMotion& motion, std::vector<std::string>& journal)
{
    journal.clear();
    motion.Update(10.0F);
    return journal;
}

} // namespace

// A blocking behaviour holds back the normal ones after it, never the always-mode ones; a
// finished one goes at once and those it held run from the next update.
TEST(DXMotionTest, ABlockingBehaviourHoldsBackTheLaterOnesUntilItFinishes)
{
    std::vector<std::string> journal;
    CDXMotion motion;
    auto spA = std::make_unique<CJournalBehaviour>(20, kDXRunBlocking, "A", &journal);
    auto spC = std::make_unique<CJournalBehaviour>(22, kDXRunAlways, "C", &journal);
    // Taken before the moves below, which leave the unique_ptrs empty. From then on the motion
    // owns the objects, and a pointer is good only until its behaviour is removed.
    CJournalBehaviour* pA = spA.get();
    CJournalBehaviour* pC = spC.get();
    motion.AddBehaviour(std::move(spA));
    motion.AddBehaviour(std::make_unique<CJournalBehaviour>(21, kDXRunNormal, "B", &journal));
    motion.AddBehaviour(std::move(spC));
    // B sits between A and C in the list, so its absence shows that it was held while the later C
    // still ran.
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), MotionStep(motion, journal));
    pC->m_bFinished = true;
    // C was marked finished before this update and still steps in it: the flag takes effect after
    // the step, and pC must not be used from here on.
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), MotionStep(motion, journal));
    ASSERT_EQ(2, motion.GetBehaviourCount()) << "the finished always-mode one went, the held one stayed";
    EXPECT_EQ(21, motion.GetBehaviour(1)->GetKind());
    pA->m_bFinished = true;
    // A steps one last time and still holds B during the update that removes it.
    EXPECT_EQ((std::vector<std::string>{"A"}), MotionStep(motion, journal));
    EXPECT_EQ((std::vector<std::string>{"B"}), MotionStep(motion, journal));
}

TEST(DXMotionTest, BehavioursAreFoundReplacedAndRemovedByKind)
{
    CDXMotion motion;
    motion.AddBehaviour(std::make_unique<CDXPulseBehaviour>(1000.0F));
    motion.AddBehaviour(std::make_unique<CDXDampingBehaviour>(1.0F, 1.0F));
    // Adding does not look for the same kind, so two pulses now stand around the damping.
    motion.AddBehaviour(std::make_unique<CDXPulseBehaviour>(500.0F));
    EXPECT_EQ(kDXRunAlways, motion.FindBehaviour(kDXBehaviourDamping)->GetRunMode());
    EXPECT_EQ(nullptr, motion.FindBehaviour(kDXBehaviourSpin));
    // Both old pulses go and the new one is appended: pulse, damping, pulse becomes damping,
    // pulse.
    motion.ReplaceBehaviour(std::make_unique<CDXPulseBehaviour>(250.0F));
    EXPECT_EQ(2, motion.GetBehaviourCount());
    EXPECT_EQ(kDXBehaviourPulse, motion.GetBehaviour(1)->GetKind()) << "appended after the rest";
    // The result is the number removed, so asking again for a kind that is gone gives 0.
    EXPECT_EQ(1, motion.RemoveBehaviours(kDXBehaviourPulse));
    EXPECT_EQ(0, motion.RemoveBehaviours(kDXBehaviourPulse));

    motion.SetApproachTarget(1, 2, 3, 0.5F, 0.1F, true, false);
    motion.SetApproachTarget(4, 5, 6, 2.0F, 9.0F, false, false);
    motion.SetApproachTarget(0, 0, 1, 1.0F, 0.0F, false, true);
    EXPECT_EQ(3, motion.GetBehaviourCount()) << "a position approach retargeted, a rotation one added";
    // The retargeted approach keeps its snap distance (0.1) and finish flag: from 0 at rate 2
    // it moves a fifth of the way in 100 ms.
    motion.RemoveBehaviours(kDXBehaviourDamping);
    motion.Update(100.0F);
    // Rate 2 over 0.1 s is a share of 0.2, and 0.2 * 4 = 0.8. The target is about 8.8 away, so had
    // the second call's snap distance of 9 been taken over, the position would have landed on 4 at
    // once.
    EXPECT_NEAR(0.8F, motion.m_position.x, 1e-4);
    EXPECT_NEAR(1.2F, motion.m_position.z, 1e-4);
    EXPECT_NEAR(0.1F, motion.m_rotation.z, 1e-4);
}

// The physics step alone.
TEST(DXMotionTest, IntegrationMovesTurnsAndGrowsWithinItsLimits)
{
    CDXMotion motion;
    // The speed is 5, twice the limit of 2.5, so both parts are halved to 1.5 and 2 and the
    // direction is kept.
    motion.m_velocity = {3, 4, 0};
    motion.m_angularVelocity = {0, 1, 0};
    // From a scale of 1, half a second at -4 would lead to -1.
    motion.m_fScaleRate = -4.0F;
    motion.m_bSpeedLimit = true;
    motion.m_fMaxSpeed = 2.5F;
    motion.Integrate(500.0F);
    EXPECT_NEAR(1.5F * 0.5F, motion.m_position.x, 1e-5) << "the velocity cut to the speed limit";
    EXPECT_NEAR(2.0F * 0.5F, motion.m_position.y, 1e-5);
    EXPECT_NEAR(0.5F, motion.m_rotation.y, 1e-6);
    EXPECT_EQ(0.0F, motion.m_fScale) << "a scale driven below zero stays at 0";
}

// One update of a lone behaviour of each kind, from the position 0 at rest unless set.
TEST(DXMotionTest, EachBehaviourStepsAsItsFormulaSays)
{
    // The last field is the number of behaviours left after the update: 0 means that the behaviour
    // finished and was removed within it.
    struct SCase {
        const char* pszWhat;
        std::function<void(CDXMotion&)> fnSetUp;
        float fElapsedMs;
        std::function<void(const CDXMotion&)> fnCheck;
        int nLeft;
    };
    const SCase aCases[] = {
        {"bounce: a wall turns the velocity back by the factor",
         [](CDXMotion& m) {
             // In 0.1 s x would reach 2 and z -3, both past the walls. The position is set onto
             // the wall, and the velocity changes sign and is halved.
             m.m_velocity = {20, 0, -30};
             m.AddBehaviour(std::make_unique<CDXBounceBehaviour>(D3DXVECTOR3{-1, -1, -1}, D3DXVECTOR3{1, 1, 1}, 0.5F));
         },
         100.0F,
         [](const CDXMotion& m) {
             EXPECT_EQ(1.0F, m.m_position.x);
             EXPECT_EQ(-10.0F, m.m_velocity.x);
             EXPECT_EQ(-1.0F, m.m_position.z);
             EXPECT_EQ(15.0F, m.m_velocity.z);
         },
         1},
        {"damping takes its share per second after the move",
         [](CDXMotion& m) {
             // The move uses the full velocity, 10 * 0.2 s = 2. After it the velocity loses 0.5 *
             // 0.2 = a tenth, and the turn loses 1 * 0.2 = a fifth.
             m.m_velocity = {10, 0, 0};
             m.m_angularVelocity = {0, 0, 2};
             m.AddBehaviour(std::make_unique<CDXDampingBehaviour>(0.5F, 1.0F));
         },
         200.0F,
         [](const CDXMotion& m) {
             EXPECT_NEAR(2.0F, m.m_position.x, 1e-5);
             EXPECT_NEAR(9.0F, m.m_velocity.x, 1e-5);
             EXPECT_NEAR(1.6F, m.m_angularVelocity.z, 1e-5);
         },
         1},
        {"a pull accelerates toward the target and fades",
         [](CDXMotion& m) {
             // Strength 4 over 0.5 s gives a velocity of 2, and the move already uses it: 2 * 0.5
             // s = 1. The fade does not weaken this first step.
             m.AddBehaviour(std::make_unique<CDXPullBehaviour>(D3DXVECTOR3{0, 10, 0}, 4.0F, 0.5F, false));
         },
         500.0F,
         [](const CDXMotion& m) {
             EXPECT_NEAR(2.0F, m.m_velocity.y, 1e-5);
             EXPECT_NEAR(1.0F, m.m_position.y, 1e-5);
         },
         1},
        {"a pull within 0.0001 of its target adds the raw difference",
         [](CDXMotion& m) {
             // So close to the target the strength and the time play no part: the velocity gains
             // 0.0001 - 0.00005, not 4 * 0.1 s = 0.4.
             m.m_position = {0, 0, 0.00005F};
             m.AddBehaviour(std::make_unique<CDXPullBehaviour>(D3DXVECTOR3{0, 0, 0.0001F}, 4.0F, 0.0F, false));
         },
         100.0F, [](const CDXMotion& m) { EXPECT_NEAR(0.00005F, m.m_velocity.z, 1e-9); }, 1},
        {"a pull whose strength has faded finishes",
         [](CDXMotion& m) {
             m.AddBehaviour(std::make_unique<CDXPullBehaviour>(D3DXVECTOR3{0, 1, 0}, 4.0F, 10.0F, false));
         },
         100.0F, [](const CDXMotion&) {}, 0},
        {"a glide covers its share of the way",
         [](CDXMotion& m) {
             // 100 of 400 ms is a quarter of the way, 8 / 4 = 2.
             m.AddBehaviour(std::make_unique<CDXGlideBehaviour>(D3DXVECTOR3{8, 0, 0}, 400.0F));
         },
         100.0F, [](const CDXMotion& m) { EXPECT_NEAR(2.0F, m.m_position.x, 1e-5); }, 1},
        {"a glide's last step lands on the target and ends it",
         [](CDXMotion& m) {
             // The update is twice as long as the glide, yet the position stops at 8 and does not
             // run on to 16.
             m.AddBehaviour(std::make_unique<CDXGlideBehaviour>(D3DXVECTOR3{8, 0, 0}, 50.0F));
         },
         100.0F, [](const CDXMotion& m) { EXPECT_EQ(8.0F, m.m_position.x); }, 0},
        {"a glide below 0.1 ms does nothing and goes at the same update",
         [](CDXMotion& m) {
             m.AddBehaviour(std::make_unique<CDXGlideBehaviour>(D3DXVECTOR3{8, 0, 0}, 0.05F));
         },
         100.0F, [](const CDXMotion& m) { EXPECT_EQ(0.0F, m.m_position.x); }, 0},
        {"an approach within its snap distance lands and finishes",
         [](CDXMotion& m) {
             // The distance of 0.05 is inside the snap distance of 0.1. Without the snap, rate 1
             // over 10 ms would cover a hundredth of the way.
             m.AddBehaviour(
                 std::make_unique<CDXApproachBehaviour>(nullptr, D3DXVECTOR3{0.05F, 0, 0}, 1.0F, 0.1F, true, false));
         },
         10.0F, [](const CDXMotion& m) { EXPECT_EQ(0.05F, m.m_position.x); }, 0},
        {"an approach follows its reference plus the offset, turning with the rotation flag",
         [](CDXMotion& m) {
             // Static because the behaviour is given its address and the update runs after this
             // lambda has returned.
             static const D3DXVECTOR3 reference{1, 0, 0};
             // The target is 1 + 1 = 2, and rate 5 over 0.1 s covers half of it, so the rotation
             // reaches 1 and the approach stays.
             m.AddBehaviour(
                 std::make_unique<CDXApproachBehaviour>(&reference, D3DXVECTOR3{1, 0, 0}, 5.0F, 0.0F, true, true));
         },
         100.0F, [](const CDXMotion& m) { EXPECT_NEAR(1.0F, m.m_rotation.x, 1e-5); }, 1},
        {"a fade-in: alpha ramp A 1, B 0, direction 0 rises to 1 and finishes",
         [](CDXMotion& m) {
             // Starts at the B end, since direction 0 runs toward A. The 150 ms overrun the 100 ms
             // ramp, so the exact 1 also shows that the alpha stops at its end.
             m.m_fAlpha = 0.0F;
             m.AddBehaviour(std::make_unique<CDXAlphaRampBehaviour>(1.0F, 0.0F, 100.0F, 0, true));
         },
         150.0F,
         [](const CDXMotion& m) {
             EXPECT_EQ(1.0F, m.m_fAlpha);
             EXPECT_TRUE(m.m_bAlphaInUse);
         },
         0},
        {"a scale ramp toward B moves by its rate",
         [](CDXMotion& m) { m.AddBehaviour(std::make_unique<CDXScaleRampBehaviour>(1.0F, 3.0F, 1000.0F, 1, true)); },
         250.0F,
         [](const CDXMotion& m) {
             // The rate is (3 - 1) / 1000 ms, so 250 ms add 0.5 to the starting scale of 1.
             EXPECT_NEAR(1.5F, m.m_fScale, 1e-5);
             EXPECT_FALSE(m.m_bAlphaInUse);
         },
         1},
        {"a ramp with A equal to B never changes and never finishes",
         [](CDXMotion& m) { m.AddBehaviour(std::make_unique<CDXScaleRampBehaviour>(2.0F, 2.0F, 100.0F, 1, true)); },
         1000.0F, [](const CDXMotion& m) { EXPECT_EQ(1.0F, m.m_fScale); }, 1},
        {"a pulse a quarter into its period is at 0.85",
         [](CDXMotion& m) { m.AddBehaviour(std::make_unique<CDXPulseBehaviour>(1000.0F)); }, 1250.0F,
         [](const CDXMotion& m) {
             // 1250 ms is one whole period and a quarter, so this also checks that the phase wraps
             // round.
             EXPECT_NEAR(0.85F, m.m_fAlpha, 1e-5);
             EXPECT_TRUE(m.m_bAlphaInUse);
         },
         1},
        {"a paused pulse leaves the alpha",
         [](CDXMotion& m) { m.AddBehaviour(std::make_unique<CDXPulseBehaviour>(1000.0F, true)); }, 250.0F,
         [](const CDXMotion& m) {
             EXPECT_EQ(1.0F, m.m_fAlpha);
             EXPECT_FALSE(m.m_bAlphaInUse);
         },
         1},
        {"a spin starts between 4 and 8 a second and slows",
         [](CDXMotion& m) { m.AddBehaviour(std::make_unique<CDXSpinBehaviour>()); }, 100.0F,
         [](const CDXMotion& m) {
             // The starting turn differs from run to run, so a range is checked. The factor 0.9 is
             // what one 100 ms update leaves of it.
             for (float f : {m.m_angularVelocity.x, m.m_angularVelocity.y, m.m_angularVelocity.z}) {
                 EXPECT_GE(f, 4.0F * 0.9F);
                 EXPECT_LT(f, 8.0F * 0.9F);
             }
         },
         1},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszWhat);
        // A motion of its own for each case, so nothing carries over from the case before.
        CDXMotion motion;
        test.fnSetUp(motion);
        motion.Update(test.fElapsedMs);
        test.fnCheck(motion);
        EXPECT_EQ(test.nLeft, motion.GetBehaviourCount());
    }
}

TEST(DXMotionTest, ASpinSettlesAtItsSlowestTurn)
{
    CDXMotion motion;
    motion.AddBehaviour(std::make_unique<CDXSpinBehaviour>());
    // If each update keeps nine tenths, a turn of 8 is below 0.05 after 49 of them, so 200 leave
    // ample room. The exact comparison below holds because the turn is set to its floor and does
    // not merely come near it.
    for (int i = 0; i < 200; ++i)
        motion.Update(100.0F);
    EXPECT_EQ(0.05F, motion.m_angularVelocity.x);
    EXPECT_EQ(0.05F, motion.m_angularVelocity.z);
}

// A copy clones every behaviour afresh and starts without the alpha in use.
TEST(DXMotionTest, ACopyClonesTheBehavioursAndClearsTheAlphaFlag)
{
    CDXMotion source;
    source.m_fAlpha = 0.4F;
    source.m_bAlphaInUse = true;
    source.AddBehaviour(std::make_unique<CDXGlideBehaviour>(D3DXVECTOR3{4, 0, 0}, 400.0F));
    // Half of the glide's 400 ms, so the source stands at 2 with half of its time used up.
    source.Update(200.0F);
    CDXMotion copy(source);
    EXPECT_FALSE(copy.m_bAlphaInUse);
    EXPECT_EQ(0.4F, copy.m_fAlpha);
    EXPECT_EQ(2.0F, copy.m_position.x);
    ASSERT_EQ(1, copy.GetBehaviourCount());
    EXPECT_NE(source.GetBehaviour(0), copy.GetBehaviour(0));
    // Had the clone taken over the remaining 200 ms, it would land and be removed in this update.
    copy.Update(200.0F);
    EXPECT_EQ(1, copy.GetBehaviourCount()) << "the clone glides afresh over its whole time";
    // Assignment replaces the list: the source's old glide goes, and the count stays at 1 instead
    // of growing to 2.
    source = copy;
    EXPECT_EQ(1, source.GetBehaviourCount());
    EXPECT_NE(source.GetBehaviour(0), copy.GetBehaviour(0));
}
