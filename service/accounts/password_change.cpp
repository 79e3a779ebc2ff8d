// A member's change of password over the datagram session: the current password is verified and
// the new one hashed on the worker, so the hub never waits for Argon2.
#include <openssl/crypto.h>

#include "service/accounts/accounts.h"
#include "service/accounts/account_forms.h"
#include "service/wire/hub.h"

namespace service {
namespace {

// Failures are counted per user, so opening another session does not start a new count.
std::string failure_key(UserId user) { return "u:" + std::to_string(user); }

net::OrderedJson changed() { return {{"part", "change_pass"}}; }
// One answer for each refusal, so the client cannot tell a wrong password from a full queue or a
// bad new one.
net::OrderedJson refused() { return {{"part", "change_pass_3"}}; }

}  // namespace

// Shared by the handler and the posted closure; both passwords are wiped when the last of them
// lets go.
struct Accounts::PasswordJob {
    std::string sid;
    std::int64_t cc = 0;
    UserId user = 0;
    std::string password;
    std::string new_password;
    ~PasswordJob() {
        OPENSSL_cleanse(password.data(), password.size());
        OPENSSL_cleanse(new_password.data(), new_password.size());
    }
};

void Accounts::install_password_change(Hub& hub) {
    hub.handle("change_pass", [this](RequestContext& ctx) {
        auto job = std::make_shared<PasswordJob>();
        net::field(ctx.request.body, "pass", job->password);
        net::field(ctx.request.body, "pass_new", job->new_password);
        if (job->password.size() > kMaxFormText || job->new_password.size() > kMaxFormText) return ctx.reply(refused());
        // The worker gets copies, not `ctx`. `sid` and `cc` are what reply_later needs to answer
        // the right request.
        job->sid = ctx.session.sid;
        job->cc = ctx.request.cc;
        job->user = ctx.session.user;
        // When the worker does not take the job, nothing would answer later, so the refusal goes
        // out here.
        if (!worker_.post([this, job] { run_password_change(*job); })) {
            ctx_.limits.hit(Limit::account_queue, kQueuedJobs);
            return ctx.reply(refused());
        }
        // From here run_password_change owes the reply.
        ctx.defer();
    });
}

// The answer starts as a refusal and changes only once the new password is stored, so an exception
// also ends in a reply. A right current password with an unacceptable new one is refused without
// touching the failure count.
void Accounts::run_password_change(PasswordJob& job) {
    net::OrderedJson answer = refused();
    try {
        const std::int64_t now = ctx_.clock.now_ms();
        const std::string key = failure_key(job.user);
        const std::string hash = ctx_.storage.password_hash(job.user);
        // Refusals take as long as a wrong password and say the same.
        if (hash.empty() || password_failures_.full(key, now)) {
            hasher_.verify_nothing(job.password);
        } else if (!hasher_.verify(hash, job.password)) {
            password_failures_.add(key, now);
        } else if (password_ok(job.new_password) && ctx_.storage.set_password(job.user, hasher_.hash(job.new_password))) {
            password_failures_.clear(key);
            ctx_.log("user " + std::to_string(job.user) + " changed his password");
            answer = changed();
        }
    } catch (const std::exception& e) {
        ctx_.log(std::string("password change failed: ") + e.what());
    }
    // Outside the try block, so success, refusal and failure alike reach the client through this
    // one line.
    ctx_.with_hub([&](Hub& hub) { hub.reply_later(job.sid, job.cc, answer); });
}

}  // namespace service
