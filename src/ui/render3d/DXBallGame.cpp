/*
 * Runs a paddle game as a small simulation that the scene steps and draws. Animate restarts the
 * game when needed, settles a dead ball, a bounce or a goal, then steers both paddles and moves
 * everything on. The three motions hold the true state; the meshes merely take their places from
 * them before a hit test or a draw. Steering works by simulating copies of ball and paddle ahead
 * of time and pulling the paddle towards the outcome.
 */
#include "ui/render3d/DXBallGame.h"

#include <cmath>
#include <memory>

#include "platform/window/Keyboard.h"
#include "system/tools/ProductInfo.h"
#include "ui/render3d/DXCaptionList.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/render3d/DXMotion.h"
#include "ui/render3d/DXTextFont.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr float kPaddleX = 5.0F;
constexpr float kPredictStepMs = 10.0F;
constexpr float kPredictLimitMs = 5000.0F;
constexpr float kMeetingDistance = 0.05F;
// Midway between the heights -8 and 4 given to the bounce behaviours, so a paddle that expects no
// meeting steers for the middle.
constexpr float kUnreachedHeight = -2.0F;
constexpr uint32_t kScoreColour = 0xFFB4B4B4;
constexpr uint32_t kMessageColour = 0xFFFFFFFF;

bool IsHeld(int nKey)
{
    // The top bit of the result tells that the key is down, which makes the signed value negative.
    return GetAsyncKeyState(nKey) < 0;
}

} // namespace

CDXBallGame::CDXBallGame(CDXCore* pEngine) : CDXObject(pEngine), m_strLeftName(GetProductDisplayName())
{
    (void)m_random.SeedRandom();
    const auto MakeMesh = [this, pEngine] {
        auto* pMesh = new CDXMeshObject(pEngine);
        AddChild(pMesh);
        return pMesh;
    };
    m_pLeftMesh = MakeMesh();
    m_pRightMesh = MakeMesh();
    m_pBallMesh = MakeMesh();
    (void)m_pLeftMesh->CreateCenteredBox(0.3F, 3.0F, 2.0F);
    (void)m_pRightMesh->CreateCenteredBox(0.3F, 3.0F, 2.0F);
    (void)m_pBallMesh->CreateSphere(0.15F, 24, 24, false);
    m_pTexture = new CDXTextureObject(pEngine);
    AddChild(m_pTexture);
    m_pCaptions = new CDXCaptionList(pEngine);
    AddChild(m_pCaptions);
    // The paddles differ only in their side. The ball's box below reaches to x = 5.5 either way,
    // half a unit behind them, which is where Animate counts a goal.
    for (auto [pPaddle, fX] : {std::pair{&m_left, -kPaddleX}, std::pair{&m_right, kPaddleX}}) {
        pPaddle->m_position = D3DXVECTOR3{fX, 0.0F, 0.0F};
        (void)pPaddle->AddBehaviour(std::make_unique<CDXDampingBehaviour>(4.5F, 4.5F));
        (void)pPaddle->AddBehaviour(
            std::make_unique<CDXBounceBehaviour>(D3DXVECTOR3{-5, -8, -1}, D3DXVECTOR3{5, 4, 1}, 0.18F));
    }
    (void)m_ball.AddBehaviour(
        std::make_unique<CDXBounceBehaviour>(D3DXVECTOR3{-5.5F, -8, -1}, D3DXVECTOR3{5.5F, 4, 1}, 1.0F));
}

void CDXBallGame::Message(const CWString& strText)
{
    (void)m_pCaptions->Add(false, false, DXTextSpec(strText, 1000.0F, kMessageColour, 1, 5));
}

void CDXBallGame::NewGame()
{
    m_bStarted = true;
    (void)m_pTexture->ShowLogo(1.0F);
    m_pLeftMesh->SetSubsetCount(-1, m_pTexture);
    m_pRightMesh->SetSubsetCount(-1, m_pTexture);
    if (IDXVisSource* pSource = GetEngine()->GetVisSource())
        m_strRightName = pSource->GetText(u"Artist");
    m_nLeftScore = m_nRightScore = 0;
    Message(u"New Game");
    Serve();
}

// Puts the ball back in the middle with a random speed and spin; scores and paddles stay as they
// are. The ball stands still until Animate has counted the delay down.
void CDXBallGame::Serve()
{
    const auto Fraction = [this] { return float(m_random.Draw()) / 32768.0F; };
    m_fServeDelayMs = kDXServeDelayMs;
    m_ball.m_position = D3DXVECTOR3{0, 0, 0};
    // A draw of 16384 gives a fraction of 0.5 and so a speed of 6 + 4 * 0.5 = 8; the next draw
    // decides the side. The draws come in a fixed order, so one seed repeats the same serve.
    float vx = 6.0F + 4.0F * Fraction();
    if (!(m_random.Draw() % 100 > 49))
        vx = -vx;
    m_ball.m_velocity = D3DXVECTOR3{vx, 13.4F * Fraction() - 6.7F, 0.0F};
    m_ball.m_bSpeedLimit = true;
    m_ball.m_fMaxSpeed = 20.0F;
    m_ball.m_angularVelocity = D3DXVECTOR3{10.0F * Fraction(), 10.0F * Fraction(), 10.0F * Fraction()};
    m_ball.m_rotation = D3DXVECTOR3{0, 0, 0};
    m_ball.ReplaceBehaviour(std::make_unique<CDXDampingBehaviour>(0.05F, 0.0F));
}

bool CDXBallGame::Bounce(float fElapsedMs)
{
    for (auto [pMesh, pPaddle] : {std::pair{m_pLeftMesh, &m_left}, std::pair{m_pRightMesh, &m_right}}) {
        // The mesh still stands where it was last tested or drawn, while the paddle has moved
        // since.
        pMesh->Recentre(&pPaddle->m_position);
        if (!pMesh->SweptHit(m_ball, fElapsedMs))
            continue;
        const auto Fraction = [this] { return float(m_random.Draw()) / 32768.0F; };
        m_ball.m_angularVelocity = D3DXVECTOR3{10.0F * Fraction(), 10.0F * Fraction(), 10.0F * Fraction()};
        m_ball.m_rotation = D3DXVECTOR3{0, 0, 0};
        // Turned round and sped up by at least 1.3: a ball at 8 with a fraction of 0.5 leaves at
        // -14.4. The speed limit set by Serve keeps long rallies in bounds.
        m_ball.m_velocity.x = -m_ball.m_velocity.x * (1.3F + Fraction());
        // A moving paddle drags the ball along, which is how a player can aim.
        m_ball.m_velocity.y += 2.0F * pPaddle->m_velocity.y;
        return true;
    }
    return false;
}

// Steps copies of both motions in 10 ms steps until they are level in x, at most 500 steps for the
// 5 s limit. The real motions stay untouched, so it can run in each frame.
float CDXBallGame::PredictMeeting(const CDXMotion& ball, const CDXMotion& paddle, float* pfPaddleY)
{
    CDXMotion ballCopy(ball);
    CDXMotion paddleCopy(paddle);
    (void)paddleCopy.RemoveBehaviours(kDXBehaviourBounce);
    float fSimulated = 0.0F;
    while (std::fabs(ballCopy.m_position.x - paddleCopy.m_position.x) > kMeetingDistance &&
           fSimulated < kPredictLimitMs) {
        ballCopy.Update(kPredictStepMs);
        paddleCopy.Update(kPredictStepMs);
        fSimulated += kPredictStepMs;
    }
    // Given even when the two do not meet: PlayPaddle compares it with the returned height in both
    // cases.
    if (pfPaddleY)
        *pfPaddleY = paddleCopy.m_position.y;
    // The loop also ends on the time limit, so the distance is tested again to tell a meeting from
    // giving up.
    const bool bMet = std::fabs(ballCopy.m_position.x - paddleCopy.m_position.x) <= kMeetingDistance;
    return bMet ? ballCopy.m_position.y : kUnreachedHeight;
}

void CDXBallGame::PullPaddle(CDXMotion& paddle, float fY, float fStrength, float fDecay)
{
    // The target keeps the paddle's own x and z, so the pull is purely vertical. It replaces the
    // last one because this runs frame after frame and pulls would otherwise pile up.
    paddle.ReplaceBehaviour(std::make_unique<CDXPullBehaviour>(
        D3DXVECTOR3{paddle.m_position.x, fY, paddle.m_position.z}, fStrength, fDecay, false, 0));
}

void CDXBallGame::PlayPaddle(CDXMotion& paddle)
{
    float fPaddleY = 0.0F;
    const float fBallY = PredictMeeting(m_ball, paddle, &fPaddleY);
    // The target lies far outside the field, so it sets a direction and not a resting place. A
    // paddle expected at 1 for a ball at 2 is pulled up to 1000; equal heights pull down.
    PullPaddle(paddle, fPaddleY >= fBallY ? -1000.0F : 1000.0F, 35.0F, 20.0F);
}

void CDXBallGame::MoveRightPaddle(float fElapsedMs)
{
    const bool bUp = IsHeld('W'), bDown = IsHeld('S');
    // Without a key the paddle keeps its last pull until the time has run out; only then does the
    // computer steer again. Each frame with a key held starts the time afresh, and W wins when
    // both are held.
    if (m_fTakeoverMs > 0.0F || bUp || bDown) {
        if (bUp || bDown) {
            PullPaddle(m_right, bUp ? 1000.0F : -1000.0F, 120.0F, 30.0F);
            m_fTakeoverMs = kDXTakeoverMs;
        }
        m_fTakeoverMs -= fElapsedMs;
        return;
    }
    PlayPaddle(m_right);
}

int CDXBallGame::Animate(float fElapsedMs)
{
    IDXVisSource* pSource = GetEngine()->GetVisSource();
    if (!m_bStarted || (pSource && pSource->HasChanged() != 0))
        NewGame();
    // A ball this slow sideways would hardly reach a paddle; Serve starts it at 6 or more.
    if (std::fabs(m_ball.m_velocity.x) < 1.0F) {
        Message(u"Dead Ball");
        Serve();
    } else if (!Bounce(fElapsedMs)) {
        // Looked at only when no paddle was hit, so a ball just being returned does not score.
        // With the left paddle at -5 the goal line is -5.5.
        if (m_ball.m_position.x <= m_left.m_position.x - 0.5F) {
            ++m_nRightScore;
            Message(m_strRightName + u" Scored!");
            Serve();
        } else if (m_ball.m_position.x >= m_right.m_position.x + 0.5F) {
            ++m_nLeftScore;
            Message(m_strLeftName + u" Scored!");
            Serve();
        }
    }
    // Steered after a possible serve, so that the prediction starts from the new ball.
    PlayPaddle(m_left);
    MoveRightPaddle(fElapsedMs);
    m_left.Update(fElapsedMs);
    m_right.Update(fElapsedMs);
    // The paddles move during the delay and can take their places while the ball waits.
    if (m_fServeDelayMs > 0.0F)
        m_fServeDelayMs -= fElapsedMs;
    else
        m_ball.Update(fElapsedMs);
    return 1;
}

int CDXBallGame::Draw(int nPass)
{
    if (CDXTextFont* pFont = GetEngine()->GetTextFont())
        (void)pFont->DrawText(2.0F, 0.0F, kScoreColour,
                              CWString::FormatNew(u"%s: %d\n%s: %d\nTakeover with 'W' / 'S'", m_strLeftName,
                                                  m_nLeftScore, m_strRightName, m_nRightScore));
    // The paddles have moved since Bounce placed the meshes, so they are placed again for the
    // picture.
    m_pLeftMesh->Recentre(&m_left.m_position);
    m_pRightMesh->Recentre(&m_right.m_position);
    (void)m_pLeftMesh->Render(nPass);
    (void)m_pRightMesh->Render(nPass);
    m_pBallMesh->GetMotion().m_position = m_ball.m_position;
    m_pBallMesh->GetMotion().m_rotation = m_ball.m_rotation;
    (void)m_pBallMesh->Render(nPass);
    (void)m_pCaptions->Render(nPass);
    return 1;
}
